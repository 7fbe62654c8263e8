#!/usr/bin/env bash
# fuzz.sh [SECONDS]: the loader fuzzers against the library built from its
# source with the sanitizers (once per build folder, build-fuzz or
# GOBBLEDOT_FUZZ_BUILD): for each loader (bitmap, sample, song) one fed the
# fuzzer's bytes as they come and one (LOADER_fields) fed files it builds field
# by field. Replays the committed corpus of files that broke a load, the game's
# own files and those of common tools (tests/toolfiles) through the byte
# fuzzers, then runs all six fuzzers at once for SECONDS each (60), behind the
# game's checks. Any crash, report, leak or
# hang fails; the input is kept as build-fuzz/findings/FUZZER-*.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${GOBBLEDOT_FUZZ_BUILD:-$top/build-fuzz}
secs=${1:-60}
here=$top/tests/fuzz
. "$top/tests/harness/lib.sh"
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
fuzzers=(bitmap sample song bitmap_fields sample_fields song_fields)
declare -A ext=([bitmap]=bmp [sample]=wav [song]=mid)
pids=()
for f in "${fuzzers[@]}"; do
  clang++ -std=c++17 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer \
    -Wall -Wextra -I"$top/src" -I"$alleg/include" -I"$src/include" \
    "$here/${f}_fuzz.cpp" "$top/src/checks.cpp" "$alleg/lib/liballeg.a" \
    -lm -lrt -lpthread -ldl -lSM -lICE -lX11 -lXext -lXcursor -lXpm -lXxf86vm \
    -o "$build/${f}_fuzz" &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || fail "a fuzzer did not build"; done

# The committed corpus, the game's own files and those of common tools, each
# once, the three loaders at once.
"$top/tests/toolfiles/make" "$top/data" "$build/toolfiles"
pids=()
for l in "${loaders[@]}"; do
  mkdir -p "$build/corpus/$l" "$build/corpus/${l}_fields"
  cp "$top"/data/*."${ext[$l]}" "$build/corpus/$l/"
  files=("$top"/data/*."${ext[$l]}" "$build/toolfiles"/*."${ext[$l]}")
  [ -d "$here/corpus/$l" ] && files+=("$here/corpus/$l"/*)
  "$build/${l}_fuzz" -timeout=20 -malloc_limit_mb=256 "${files[@]}" >"$build/$l-replay.log" 2>&1 &
  pids+=($!)
done
for i in "${!loaders[@]}"; do
  l=${loaders[$i]}
  wait "${pids[$i]}" ||
    { tail -60 "$build/$l-replay.log"; fail "$l: a corpus file broke the load"; }
  echo "replayed $l: $(grep -c '^Running: ' "$build/$l-replay.log") files"
done

# Then every fuzzer from there, all at once.
pids=()
for f in "${fuzzers[@]}"; do
  dirs=("$build/corpus/$f")
  [ -d "$here/corpus/$f" ] && dirs+=("$here/corpus/$f")
  "$build/${f}_fuzz" -max_total_time="$secs" -timeout=20 -rss_limit_mb=2560 -malloc_limit_mb=256 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$f-" "${dirs[@]}" >"$build/$f-fuzz.log" 2>&1 &
  pids+=($!)
done
for i in "${!fuzzers[@]}"; do
  f=${fuzzers[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzzed $f: $(grep -m1 'stat::number_of_executed_units' "$build/$f-fuzz.log" | awk '{print $2}') runs in ${secs} s, no finding"
  else
    tail -60 "$build/$f-fuzz.log"; miss "$f: a finding, kept in $build/findings/"
  fi
done
finish
