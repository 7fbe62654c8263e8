#!/usr/bin/env bash
# Installs the Debian packages that are missing: `deps.sh play` for building and
# playing the game, `deps.sh test` for everything the tests, tools and benchmarks use,
# `deps.sh windows` for the Windows build (tools/windows.sh).
set -euo pipefail

play=(cmake make g++ pkg-config liballegro4-dev x11-utils freepats)
# The Windows build and its runs under Wine.
windows=(g++-mingw-w64-x86-64-win32 mingw-w64-x86-64-dev nsis patch wine wine64 icoutils)
# The instrumented library and the loaders' fuzzers.
fuzz=(clang libclang-rt-dev)
# The Debian source package and its checks.
debian=(debhelper lintian devscripts fakeroot)
test=("${play[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps imagemagick libfaketime faketime sox
  espeak-ng binutils-mingw-w64-x86-64 desktop-file-utils appstream dpkg-dev file
  valgrind procps
  openbox
  "${windows[@]}" "${fuzz[@]}" "${debian[@]}")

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
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "installing: ${missing[*]}"
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
