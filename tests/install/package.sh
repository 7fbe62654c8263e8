#!/usr/bin/env bash
# package.sh BUILD DATA: builds the Debian package with CPack and checks what it
# holds: every file of the install and no other, its dependencies, the nine data
# files as they are in DATA, the icons at their sizes and a patch list whose
# patches all exist.
set -euo pipefail
build=$1 data=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" > "$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$tmp"/gobbledot_*.deb)

assets="gobbledot.bmp ball.bmp flower.bmp heart.bmp ouch.wav applause.wav boing.wav cheer.wav tunex.mid"
sizes="16 32 48 64 128 256"
{
  echo ./usr/games/gobbledot
  echo ./usr/lib/games/gobbledot/gobbledot
  for f in $assets patches.cfg; do echo "./usr/share/games/gobbledot/$f"; done
  echo ./usr/share/applications/gobbledot.desktop
  for n in $sizes; do echo "./usr/share/icons/hicolor/${n}x$n/apps/gobbledot.png"; done
  echo ./usr/share/metainfo/io.github.gobbledot.Gobbledot.metainfo.xml
  echo ./usr/share/man/man6/gobbledot.6.gz
} | sort > "$tmp/want"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort > "$tmp/have"
echo "files in $(basename "$deb"):"; sed 's/^/  /' "$tmp/have"
diff -u "$tmp/want" "$tmp/have" || fail "the package's files differ from the install's (- missing, + extra)"

field() { dpkg-deb -f "$deb" "$1"; }
for dep in liballegro4.4 libc6 x11-utils; do
  field Depends | grep -qw "$dep" || fail "Depends lacks $dep: $(field Depends)"
done
field Recommends | grep -qw freepats || fail "Recommends lacks freepats"
[ "$(field Section)" = games ] || fail "Section is not games"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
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
