#!/usr/bin/env bash
# package.sh SOURCE DATA, under xrun: builds the Debian package from a clean copy
# of SOURCE the way a packager does (dpkg-buildpackage, source and binary), and
# checks it:
#   - lintian --pedantic on the .changes shows no tag at all, beyond those
#     debian/ overrides with its reasons;
#   - hardening-check passes on the program;
#   - the .deb holds every file of the install and no other, its documentation,
#     its dependencies, the nine data files as they are in DATA, the icons at
#     their sizes and a patch list whose patches all exist;
#   - unpacked into a scratch root, its launcher starts the game, which opens its
#     window, plays and makes sound for a few seconds and quits on ESC;
#   - its autopkgtest passes against that unpacked root.
set -euo pipefail
. "$(dirname "$0")/../harness/lib.sh"
src=$1 data=$2
tmp=$XRUN_DIR/package

# Only what the source tree holds: no build folders, no local leftovers.
mkdir -p "$tmp/gobbledot-1.0"
if git -C "$src" rev-parse --git-dir > /dev/null 2>&1; then
  git -C "$src" ls-files -co --exclude-standard -z |
    while IFS= read -r -d '' f; do if [ -e "$src/$f" ]; then printf '%s\0' "$f"; fi; done |
    tar -C "$src" -cf - --null -T - | tar -C "$tmp/gobbledot-1.0" -xf -
else
  tar -C "$src" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$tmp/gobbledot-1.0" -xf -
fi
(cd "$tmp/gobbledot-1.0" && DEB_BUILD_OPTIONS=parallel=4 dpkg-buildpackage -us -uc) > "$tmp/build.log" 2>&1 ||
  { tail -40 "$tmp/build.log" >&2; fail "dpkg-buildpackage"; }
deb=$(ls "$tmp"/gobbledot_*_"$(dpkg --print-architecture)".deb)
changes=$(ls "$tmp"/gobbledot_*.changes)

# Every tag lintian shows is a finding (lintian says "running with root
# privileges..." on stderr when run as root; that is no tag).
lintian --pedantic -I -E "$changes" > "$tmp/lintian" 2> "$tmp/lintian.err" || true
echo "lintian --pedantic -I -E $(basename "$changes"):"; sed 's/^/  /' "$tmp/lintian"
grep -v 'running with root privileges' "$tmp/lintian.err" >&2 && fail "lintian did not run cleanly"
[ ! -s "$tmp/lintian" ] || fail "lintian shows tags"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
# Control-flow protection needs start files marked for it, and the C library of
# this distribution ships its own (crt1.o, crti.o, crtn.o) unmarked, so no
# program linked here carries the mark; the compiler's part is done
# (-fcf-protection in debian/rules) and every other check must pass.
hardening-check --nocfprotection "$root/usr/lib/games/gobbledot/gobbledot" ||
  fail "hardening-check"

# The icons' sizes and the desktop's name of the game, from the install.
: "${GOBBLEDOT_ICON_SIZES:?}" "${GOBBLEDOT_APPID:?}"
sizes=$GOBBLEDOT_ICON_SIZES appid=$GOBBLEDOT_APPID
{
  echo ./usr/games/gobbledot
  echo ./usr/lib/games/gobbledot/gobbledot
  for f in $assets patches.cfg; do echo "./usr/share/games/gobbledot/$f"; done
  echo ./usr/share/applications/gobbledot.desktop
  for n in $sizes; do echo "./usr/share/icons/hicolor/${n}x$n/apps/gobbledot.png"; done
  echo "./usr/share/metainfo/$appid.metainfo.xml"
  echo ./usr/share/man/man6/gobbledot.6.gz
  for f in README.md screenshot.png changelog.gz copyright; do echo "./usr/share/doc/gobbledot/$f"; done
  echo ./usr/share/lintian/overrides/gobbledot
} | sort > "$tmp/want"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort > "$tmp/have"
echo "files in $(basename "$deb"):"; sed 's/^/  /' "$tmp/have"
# debhelper compresses the README once it is larger than 4 KiB.
sed -i 's|/README.md.gz$|/README.md|' "$tmp/have"
diff -u "$tmp/want" "$tmp/have" || fail "the package's files differ from the install's (- missing, + extra)"

field() { dpkg-deb -f "$deb" "$1"; }
for dep in liballegro4.4 libc6 x11-utils libpulse0 libpipewire-0.3-0; do
  field Depends | grep -qw "$dep" || fail "Depends lacks $dep: $(field Depends)"
done
field Recommends | grep -qw freepats || fail "Recommends lacks freepats"
[ "$(field Section)" = games ] || fail "Section is not games"

doc=$root/usr/share/doc/gobbledot
zcat -f "$doc"/README.md* | cmp -s "$src/README.md" - || fail "the README is not the project's"
zcat "$doc/changelog.gz" | head -n1 | grep -q '^gobbledot (' || fail "the changelog is not the package's"
head -n1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not machine-readable"

for f in $assets; do
  cmp -s "$data/$f" "$root/usr/share/games/gobbledot/$f" || fail "$f differs from data/$f"
done
for x in usr/games/gobbledot usr/lib/games/gobbledot/gobbledot; do
  [ -x "$root/$x" ] || fail "$x is not executable"
done

# The icons are the program's icon: at 32x32 pixel for pixel, and scaled.
for n in $sizes; do
  png=$root/usr/share/icons/hicolor/${n}x$n/apps/gobbledot.png
  [ "$(identify -format '%m %wx%h' "$png")" = "PNG ${n}x$n" ] || fail "icon $n is not a ${n}x$n PNG"
done
diffs=$(compare -metric AE "$data/gobbledot.ico[0]" "$root/usr/share/icons/hicolor/32x32/apps/gobbledot.png" null: 2>&1) || true
[ "$diffs" = 0 ] || fail "the 32x32 icon differs from data/gobbledot.ico in $diffs pixels"
diffs=$(convert "$root/usr/share/icons/hicolor/256x256/apps/gobbledot.png" -sample 32x32 png:- |
  compare -metric AE "$data/gobbledot.ico[0]" png:- null: 2>&1) || true
[ "$diffs" = 0 ] || fail "the 256x256 icon is not the icon scaled ($diffs pixels differ)"

gzip -t "$root/usr/share/man/man6/gobbledot.6.gz" || fail "the manual page is not gzipped"
zcat "$root/usr/share/man/man6/gobbledot.6.gz" | grep -q '^\.TH GOBBLEDOT 6' || fail "no .TH GOBBLEDOT 6"

# Every patch the list names is an absolute path to an installed file.
cfg=$root/usr/share/games/gobbledot/patches.cfg
awk '$2 !~ /multipatch/ && NF >= 2 { print $2 }' "$cfg" > "$tmp/pats"
[ -s "$tmp/pats" ] || fail "patches.cfg names no patches"
while read -r pat; do
  case $pat in /*) ;; *) fail "relative patch path $pat" ;; esac
  [ -f "$pat" ] || fail "patches.cfg names a missing $pat"
done < "$tmp/pats"
# freepats names each instrument file by its General MIDI program counted from
# 0; the synthesiser counts from 1.
awk '/begin_multipatch/ { d = 1; next } /end_multipatch/ { d = 0; next }
  !d { f = $2; sub(/.*\//, "", f); if ($1 != substr(f, 1, 3) + 1) { print; bad = 1 } }
  END { exit bad }' "$cfg" > "$tmp/misnumbered" ||
  fail "instruments not at their program number + 1: $(head -3 "$tmp/misnumbered")"
echo "ok: $(wc -l < "$tmp/pats") patches"

# Play the unpacked package: the launcher from another folder, a few seconds of
# arrow keys, then ESC. The song (and any sound the play makes) reaches the
# captured sound card.
mkdir -p "$tmp/home" "$tmp/elsewhere"
cd "$tmp/elsewhere"
spawn "$tmp/elsewhere" env HOME="$tmp/home" "$root/usr/games/gobbledot"
game=$pid
wid=$(gamewindow "$game") || { kill -9 "$game" 2>/dev/null; cat "$XRUN_DIR/err" >&2; fail "the packaged game opened no window"; }
for k in Right Down Left Up; do
  xdotool keydown --window "$wid" "$k" 2>/dev/null; sleep 0.5; xdotool keyup --window "$wid" "$k" 2>/dev/null
done
kill -0 "$game" 2>/dev/null || fail "the packaged game ended while playing"
status=0
quitgame "$game" "$wid" 20 || status=$?
[ "$status" = 0 ] || fail "the packaged game ended with status $status"
welcomed || fail "the packaged game showed no welcome box"
rms=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$XRUN_CAPTURE" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
within "${rms:-0}" ">" 0.001 || fail "the packaged game made no sound (RMS ${rms:-none})"
echo "ok: played from the package, sound RMS $rms"

# The package's autopkgtest (debian/tests/play) against the unpacked package,
# as autopkgtest runs it: a plain PATH (the real xmessage, not the stub xrun
# puts first) and no sound card.
env -u ALSA_CONFIG_PATH PATH=/usr/sbin:/usr/bin:/sbin:/bin AUTOPKGTEST_TMP="$tmp" \
  GOBBLEDOT="$root/usr/games/gobbledot" "$src/debian/tests/play" 2> "$tmp/autopkgtest.err" ||
  { grep -v '^ALSA lib' "$tmp/autopkgtest.err" >&2; fail "the autopkgtest debian/tests/play"; }
finish
