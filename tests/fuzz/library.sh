#!/usr/bin/env bash
# library.sh BUILD: builds the library once per build folder, statically, with
# clang's AddressSanitizer, UndefinedBehaviorSanitizer and the fuzzer's coverage,
# from the distribution's own source. Prints the folder with liballeg.a.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "${1:?usage: $0 BUILD}" && cd "$1" && pwd)
out=$build/alleg
if [ -f "$out/.built" ]; then echo "$out"; exit 0; fi
src=$("$top/tools/allegro-source.sh" "$build/src")
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link"
# Only the library itself: no shared objects or driver modules, no add-ons,
# examples, tools or documentation. No sound card either: the fuzzers play
# through the library's silent drivers.
cmake -S "$src" -B "$out" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_C_FLAGS_RELEASE= -DCMAKE_CXX_FLAGS_RELEASE= \
  -DSHARED=OFF -DWANT_MODULES=OFF -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF \
  -DWANT_JPGALLEG=OFF -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF \
  -DWANT_ALSA=OFF -DWANT_OSS=OFF -DWANT_JACK=OFF -DWANT_SGIAUDIO=OFF >"$build/alleg.log" 2>&1 ||
  { cat "$build/alleg.log" >&2; exit 1; }
cmake --build "$out" -j8 --target allegro >>"$build/alleg.log" 2>&1 || { tail -40 "$build/alleg.log" >&2; exit 1; }
touch "$out/.built"
echo "$out"
