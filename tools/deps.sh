#!/usr/bin/env bash
# Installs the Debian packages that are missing: `deps.sh play` for building and
# playing the game, `deps.sh test` for everything the tests, tools and benchmarks use,
# `deps.sh windows` for the Windows build (tools/windows.sh).
set -euo pipefail

play=(cmake make g++ pkg-config liballegro4-dev x11-utils freepats)
# The Windows build and its runs under Wine.
windows=(g++-mingw-w64-x86-64-win32 mingw-w64-x86-64-dev nsis patch wine wine64 icoutils)
# The song under Wine: a General MIDI synthesiser and a small SoundFont for it.
winesong=(fluidsynth timgm6mb-soundfont)
# The checks of the Windows downloads: their resources, and the installer's pages read.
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

# The sound tests reach PipeWire through its ALSA plugin. The pipewire-alsa
# package would also make PipeWire every user's ALSA default
# (/etc/alsa/conf.d/99-pipewire-default.conf), so its plugin alone is unpacked,
# unpackaged, into the user's cache, where only the tests' own ALSA files name it.
if [ "${1:-play}" = test ]; then
  version=$(dpkg-query -W -f='${Version}' pipewire)
  cache=$HOME/.cache/gobbledot/pipewire-alsa
  if [ "$(cat "$cache/version" 2>/dev/null)" != "$version" ]; then
    [ -n "$updated" ] || "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
    tmp=$(mktemp -d)
    mkdir -p "$cache"
    if (cd "$tmp" && apt-get download -qq "pipewire-alsa=$version" 2>/dev/null &&
        dpkg-deb -x pipewire-alsa_*.deb unpacked) &&
       cp "$tmp"/unpacked/usr/lib/*/alsa-lib/libasound_module_pcm_pipewire.so "$cache/"; then
      echo "$version" > "$cache/version"
    else
      echo "could not fetch pipewire-alsa $version: the PipeWire sound tests will fail" >&2
    fi
    rm -rf "$tmp"
  fi
fi
