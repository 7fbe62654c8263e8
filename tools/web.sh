#!/usr/bin/env bash
# Builds the game for a web page with Debian's emscripten, into build-web/ (or
# DIR): the library's portable core from the distribution's source with the
# project's drivers for the page (web/allegro/), then the game:
#   build-web/game/page/   index.html, game.js, game.wasm, game.data, song.data
#   build-web/tests/       the rule tests built for the same library, for node
#                          (ctest --test-dir build-web/tests)
# Serve that folder as it is:  (cd build-web/game/page && python3 -m http.server)
# The library is built once; again only when its drivers or this script change.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$top/build-web}" && cd "${1:-$top/build-web}" && pwd)
jobs=$(nproc); [ "$jobs" -le 8 ] || jobs=8
lib=$out/allegro
# Debian's emcc runs under the system's node, which finds Debian's node
# modules only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

"$top/tools/deps.sh" web

stamp=$(cat "$top"/web/allegro/*.c "$top"/web/allegro/*.h "$top"/web/allegro/*.js \
  "$top"/web/allegro/include/allegro/platform/* "$0" |
  sha256sum | cut -d' ' -f1)
if [ "$(cat "$lib/.built" 2>/dev/null)" != "$stamp" ]; then
  src=$("$top/tools/allegro-source.sh" "$out/allegro-source")
  rm -rf "$lib" "$out/allegro-build"
  mkdir -p "$out/allegro-build" "$lib/lib/pkgconfig" "$lib/include"
  # The portable core: the C drawing, the mixer and MIDI player, the file
  # routines; no assembly, no threads, no X11. The page's drivers beside it.
  # The library's own platform headers are the ones its build would write for
  # this C library (web/allegro/include).
  (cd "$src" && ls src/*.c src/c/*.c src/misc/colconv.c src/misc/ccolconv.c src/unix/ufile.c) |
    sed "s|^|$src/|" > "$out/allegro-build/files"
  ls "$top"/web/allegro/*.c >> "$out/allegro-build/files"
  flags=(-O2 -DALLEGRO_SRC -DALLEGRO_LIB_BUILD -I"$top/web/allegro/include" -I"$src/include" -I"$top/web/allegro"
    -Wno-deprecated-non-prototype -Wno-pointer-sign -Wno-incompatible-pointer-types)
  xargs -P "$jobs" -I{} sh -c 'f={}; o='"$out/allegro-build"'/$(echo "$f" | md5sum | cut -c1-12)_$(basename "$f" .c).o;
    emcc "$@" -c "$f" -o "$o" 2>>'"$out/allegro-build/build.log"' || { echo "failed: $f" >&2; exit 255; }' \
    sh "${flags[@]}" < "$out/allegro-build/files" ||
    { tail -n 30 "$out/allegro-build/build.log" >&2; exit 1; }
  emar rcs "$lib/lib/liballeg.a" "$out"/allegro-build/*.o
  cp -r "$src/include/." "$lib/include/"
  cp "$top"/web/allegro/include/allegro/platform/* "$lib/include/allegro/platform/"
  # The drivers' JavaScript, linked into the program ahead of it (--pre-js):
  # the worklet's processor and the page's side of the drivers (web.h).
  mkdir -p "$lib/lib/js"
  cp "$top"/web/allegro/*.js "$lib/lib/js/"
  cat > "$lib/lib/pkgconfig/allegro.pc" <<PC
prefix=$lib
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: allegro
Description: Allegro game programming library, its portable core and drivers for a web page
Version: 4.4.3.1
Cflags: -I\${includedir}
Libs: -L\${libdir} -lalleg --pre-js=\${libdir}/js/worklet.js --pre-js=\${libdir}/js/drivers.js
PC
  # A build of the game asks pkg-config once and keeps what it said.
  rm -f "$out/game/CMakeCache.txt" "$out/tests/CMakeCache.txt"
  echo "$stamp" > "$lib/.built"
fi

emcmake cmake -S "$top" -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/emscripten.cmake" \
  -DALLEGRO_WEB_PREFIX="$lib" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DGOBBLEDOT_BENCH=OFF ${GOBBLEDOT_WEB_CMAKE:-} >/dev/null
cmake --build "$out/game" -j"$jobs" --target gobbledot
emcmake cmake -S "$top" -B "$out/tests" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/emscripten.cmake" \
  -DALLEGRO_WEB_PREFIX="$lib" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=ON -DGOBBLEDOT_BENCH=OFF ${GOBBLEDOT_WEB_CMAKE:-} >/dev/null
cmake --build "$out/tests" -j"$jobs" --target rules_test
ls -l "$out"/game/page/
