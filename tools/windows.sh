#!/usr/bin/env bash
# Builds the game for 64-bit Windows on this Debian machine, into build-win/
# (or DIR): the library from the distribution's source with the patches in
# tools/windows/, then gobbledot.exe, its ZIP and its installer:
#   build-win/game/gobbledot.exe
#   build-win/game/gobbledot-1.0-win64.zip   the program and its nine files
#   build-win/game/gobbledot-1.0-win64.exe   the installer
# Two builds of one commit give the same three files (tests/download/reproducible.sh).
# The library is built once; it is built again only when its patches, the
# toolchain file or this script change.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$top/build-win}" && cd "${1:-$top/build-win}" && pwd)
jobs=$(nproc); [ "$jobs" -le 8 ] || jobs=8
toolchain=$top/cmake/mingw-w64.cmake
lib=$out/allegro

"$top/tools/deps.sh" windows

# Everything is dated by the commit, so that two builds of it are the same.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && epoch=$(git -C "$top" log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH=$epoch
fi

# The library: static, without its add-ons, examples and tools.
stamp=$(cat "$top"/tools/windows/*.patch "$toolchain" "$0" | sha256sum | cut -d' ' -f1)
if [ "$(cat "$lib/.built" 2>/dev/null)" != "$stamp" ]; then
  src=$("$top/tools/allegro-source.sh" "$out/allegro-source")
  rm -rf "$lib" "$out/allegro-build"
  mkdir -p "$out/allegro-build"
  cp -r "$src" "$out/allegro-build/src"
  for p in "$top"/tools/windows/*.patch; do
    patch -s -p1 -d "$out/allegro-build/src" < "$p"
  done
  cmake -S "$out/allegro-build/src" -B "$out/allegro-build/build" -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$lib" -DSHARED=OFF \
    -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF \
    -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF >/dev/null
  cmake --build "$out/allegro-build/build" -j"$jobs" >"$out/allegro-build/build.log" 2>&1 ||
    { tail -n 30 "$out/allegro-build/build.log" >&2; exit 1; }
  cmake --install "$out/allegro-build/build" >/dev/null
  # The library writes no pkg-config file on Windows. Linked statically, its
  # users need ALLEGRO_STATICLINK and the system libraries it calls.
  mkdir -p "$lib/lib/pkgconfig"
  cat > "$lib/lib/pkgconfig/allegro.pc" <<PC
prefix=$lib
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: allegro
Description: Allegro game programming library, static, for 64-bit Windows
Version: 4.4.3.1
Cflags: -I\${includedir} -DALLEGRO_STATICLINK
Libs: -L\${libdir} -lalleg -lkernel32 -luser32 -lgdi32 -lcomdlg32 -lole32 -ldinput -lddraw -ldxguid -lwinmm -ldsound
PC
  echo "$stamp" > "$lib/.built"
fi

cmake -S "$top" -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DALLEGRO_WINDOWS_PREFIX="$lib" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DGOBBLEDOT_BENCH=OFF >/dev/null
cmake --build "$out/game" -j"$jobs" --target gobbledot
(cd "$out/game" && cpack -G "ZIP;NSIS" >/dev/null)
ls -l "$out"/game/gobbledot.exe "$out"/game/gobbledot-*-win64.zip "$out"/game/gobbledot-*-win64.exe
