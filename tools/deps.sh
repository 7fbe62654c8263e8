#!/usr/bin/env bash
# Installs the Debian packages that are missing: `deps.sh play` for building and
# playing the game, `deps.sh test` for everything the tests, tools and benchmarks use,
# `deps.sh windows` for the Windows build (tools/windows.sh).
set -euo pipefail

play=(cmake make g++ pkg-config liballegro4-dev x11-utils freepats)
# The Windows build and its runs under Wine.
windows=(g++-mingw-w64-x86-64-win32 mingw-w64-x86-64-dev nsis patch wine wine64 icoutils)
# The song under Wine: a General MIDI synthesiser's library and a small
# SoundFont for it (the synthesiser's program itself is unpacked below).
winesong=(libfluidsynth3 libglib2.0-0 libsdl2-2.0-0 timgm6mb-soundfont)
# The checks of the Windows downloads (their resources), and text read off the
# screen: the installer's pages, the message boxes (tests/e2e, tests/wine).
download=(libxml2-utils tesseract-ocr)
# The instrumented library and the loaders' fuzzers.
fuzz=(clang libclang-rt-dev)
# Files made by common tools, each checked and played by the game.
tools=(ffmpeg python3-pil python3-mido)
# The Debian source package and its checks.
debian=(debhelper lintian devscripts fakeroot)
test=("${play[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps imagemagick libfaketime faketime sox
  libxtst-dev libxdamage-dev
  espeak-ng binutils-mingw-w64-x86-64 desktop-file-utils appstream dpkg-dev file
  valgrind procps
  pulseaudio pulseaudio-utils libasound2-plugins pipewire pipewire-bin wireplumber dbus stress-ng alsa-utils
  openbox
  "${windows[@]}" "${winesong[@]}" "${download[@]}" "${fuzz[@]}" "${tools[@]}" "${debian[@]}")

case "${1:-play}" in
  play) wanted=("${play[@]}") ;;
  test) wanted=("${test[@]}") ;;
  windows) wanted=(cmake make pkg-config "${windows[@]}") ;;
  *) echo "usage: $0 [play|test|windows]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
updated=
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  updated=1
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

# unpack PACKAGE VERSION PATH: one file of a package, unpacked unpackaged into
# the user's cache (~/.cache/gobbledot/PACKAGE/), where only the tests name it.
unpack() {
  local cache=$HOME/.cache/gobbledot/$1 tmp
  [ "$(cat "$cache/version" 2>/dev/null)" = "$2" ] && return 0
  [ -n "$updated" ] || { "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq; updated=1; }
  tmp=$(mktemp -d)
  mkdir -p "$cache"
  if (cd "$tmp" && apt-get download -qq "$1=$2" 2>/dev/null && dpkg-deb -x "$1"_*.deb unpacked) &&
     cp "$tmp"/unpacked/$3 "$cache/"; then
    echo "$2" > "$cache/version"
  else
    echo "could not fetch $1 $2: the tests that use it will fail" >&2
  fi
  rm -rf "$tmp"
}

if [ "${1:-play}" = test ]; then
  # The sound tests reach PipeWire through its ALSA plugin. The pipewire-alsa
  # package would also make PipeWire every user's ALSA default
  # (/etc/alsa/conf.d/99-pipewire-default.conf).
  unpack pipewire-alsa "$(dpkg-query -W -f='${Version}' pipewire)" 'usr/lib/*/alsa-lib/libasound_module_pcm_pipewire.so'
  # The fluidsynth package would also start a synthesiser in every user's
  # desktop session (a systemd user service it enables for all).
  unpack fluidsynth "$(dpkg-query -W -f='${Version}' libfluidsynth3)" usr/bin/fluidsynth
fi
