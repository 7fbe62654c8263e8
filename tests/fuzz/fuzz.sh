#!/usr/bin/env bash
# fuzz.sh [SECONDS]: the three loader fuzzers (bitmap, sample, song) against the
# library built from its source with the sanitizers (once per build folder,
# build-fuzz or GOBBLEDOT_FUZZ_BUILD). Replays the committed corpus of files
# that broke a load and the game's own files, then fuzzes the three loaders in
# parallel for SECONDS each (60), behind the game's checks. Any crash, report,
# leak or hang fails; the input is kept as build-fuzz/findings/LOADER-*.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${GOBBLEDOT_FUZZ_BUILD:-$top/build-fuzz}
secs=${1:-60}
here=$top/tests/fuzz
alleg=$("$here/library.sh" "$build")
src=$build/src/allegro-4.4.3.1

sh "$top/tools/patches.sh" /etc/timidity/freepats.cfg "$build/patches.cfg"
export GOBBLEDOT_PATCHES=$build/patches.cfg
export ASAN_OPTIONS=allow_user_segv_handler=0:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$here/ubsan.supp
export LSAN_OPTIONS=
export TMPDIR=$build/tmp
mkdir -p "$TMPDIR" "$build/findings"

loaders=(bitmap sample song)
declare -A ext=([bitmap]=bmp [sample]=wav [song]=mid)
for l in "${loaders[@]}"; do
  clang++ -std=c++17 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer \
    -Wall -Wextra -I"$top/src" -I"$alleg/include" -I"$src/include" \
    "$here/${l}_fuzz.cpp" "$top/src/checks.cpp" "$alleg/lib/liballeg.a" \
    -lm -lrt -lpthread -ldl -lSM -lICE -lX11 -lXext -lXcursor -lXpm -lXxf86vm \
    -o "$build/${l}_fuzz" &
done
wait

# The committed corpus and the game's own files, each once.
for l in "${loaders[@]}"; do
  mkdir -p "$build/corpus/$l"
  cp "$top"/data/*."${ext[$l]}" "$build/corpus/$l/"
  files=("$top"/data/*."${ext[$l]}")
  [ -d "$here/corpus/$l" ] && files+=("$here/corpus/$l"/*)
  "$build/${l}_fuzz" -timeout=20 -malloc_limit_mb=256 "${files[@]}" >"$build/$l-replay.log" 2>&1 ||
    { tail -60 "$build/$l-replay.log"; echo "FAIL: $l: a corpus file broke the load"; exit 1; }
  echo "replayed $l: ${#files[@]} files"
done

# Then each loader fuzzed from there, all three at once.
pids=()
for l in "${loaders[@]}"; do
  dirs=("$build/corpus/$l")
  [ -d "$here/corpus/$l" ] && dirs+=("$here/corpus/$l")
  "$build/${l}_fuzz" -max_total_time="$secs" -timeout=20 -rss_limit_mb=2560 -malloc_limit_mb=256 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$l-" "${dirs[@]}" >"$build/$l-fuzz.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!loaders[@]}"; do
  l=${loaders[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzzed $l: $(grep -m1 'stat::number_of_executed_units' "$build/$l-fuzz.log" | awk '{print $2}') runs in ${secs} s, no finding"
  else
    tail -60 "$build/$l-fuzz.log"; echo "FAIL: $l: a finding, kept in $build/findings/"; failed=1
  fi
done
exit $failed
