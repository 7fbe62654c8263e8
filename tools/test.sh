#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs every test.
# Each test starts and stops its own virtual display (tests/harness/xrun), so no
# display and no sound card are needed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh" test
jobs=$(nproc)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$top/build" -j"$jobs"
ctest --test-dir "$top/build" --output-on-failure -j"$jobs" --timeout 300 -E '^sound\.'
# The game through real sound servers in real time, after the rest: on a
# player's machine it does not share every core with a test suite, and with
# the soaks and the other games beside it the game's stream drops out.
ctest --test-dir "$top/build" --output-on-failure -j"$jobs" --timeout 300 -R '^sound\.'

# The same game and in-process tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer: the rule tests, a shorter soak, and the runs of
# the real program with bad assets and with files of common tools. Any report
# fails the test (status 23). The library's own SIGSEGV handler would hide a
# report; ALSA keeps a little for the whole run.
export ASAN_OPTIONS=allow_user_segv_handler=0:fast_unwind_on_malloc=0:verify_asan_link_order=0:exitcode=23
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=23
export LSAN_OPTIONS=suppressions=$top/tests/memory/lsan.supp
cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  -DGOBBLEDOT_SANITIZE=ON -DGOBBLEDOT_BENCH=OFF >/dev/null
cmake --build "$top/build-asan" -j"$jobs" --target gobbledot rules_test soak fixedtime
ctest --test-dir "$top/build-asan" --output-on-failure -j"$jobs" --timeout 300 -R '^(rules|soak|badassets|toolfiles)'

# The three asset loaders fuzzed for a minute, byte by byte and field by field,
# all six fuzzers at once, against the library built with the sanitizers, after
# the files that once broke them (tests/fuzz/fuzz.sh).
"$top/tests/fuzz/fuzz.sh" 60

# The Windows game, its ZIP and installer: what they say they are, two builds
# of them the same, and played under Wine.
"$top/tools/windows.sh" >/dev/null
"$top/tests/download/resources.sh" "$top/build-win/game"
"$top/tests/download/reproducible.sh"
"$top/tests/wine/run" "$top/build-win/game"
