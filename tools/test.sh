#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs every test.
# Each test starts and stops its own virtual display (tests/harness/xrun), so no
# display and no sound card are needed. Every stage runs to its end, even after
# one has failed, so that one failure hides none of the rest; a table of the
# stages ends the run, then "N passed, N failed" (stages) alone on the last
# line, and the status is 1 when any stage failed.
set -uo pipefail
# The suite runs the programs the project installs: Debian's folders come
# first, so a program of the same name installed by hand elsewhere on PATH (a
# pyenv python3, a stand-in convert) cannot stand in for the package's.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin:$PATH
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
names=() results=() times=()

# stage NAME COMMAND...: runs one stage and notes how it went and how long it took.
stage() {
  local name=$1 start=$SECONDS result=passed
  shift
  echo "=== $name"
  "$@" || result=failed
  echo "=== $name: $result in $((SECONDS - start)) s"
  names+=("$name") results+=("$result") times+=($((SECONDS - start)))
}
# ctest in a build folder, a test a job. A build that made no tests fails.
suite() {
  local build=$1
  shift
  ctest --test-dir "$top/$build" --output-on-failure --no-tests=error -j"$jobs" --timeout 300 "$@"
}
build() {
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null &&
    cmake --build "$top/build" -j"$jobs"
}
# The game and in-process tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Any report fails the test (status 23). The
# library's own SIGSEGV handler would hide a report; ALSA keeps a little for
# the whole run.
sanitized() (
  export ASAN_OPTIONS=allow_user_segv_handler=0:fast_unwind_on_malloc=0:verify_asan_link_order=0:exitcode=23
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=23
  export LSAN_OPTIONS=suppressions=$top/tests/memory/lsan.supp
  cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
    -DGOBBLEDOT_SANITIZE=ON -DGOBBLEDOT_BENCH=OFF >/dev/null &&
    cmake --build "$top/build-asan" -j"$jobs" --target gobbledot rules_test checks_test soak fixedtime drawn &&
    suite build-asan -L sanitized
)
windows() { "$top/tools/windows.sh" >/dev/null; }
# The web page built, the rule tests built for it run under node, then the
# page played in chromium and in Firefox ESR (tests/web/run, node's test
# runner) with the pinned puppeteer-core.
web() {
  "$top/tools/web.sh" >/dev/null &&
    suite build-web/tests &&
    (cd "$top/tests/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) &&
    "$top/tests/web/run"
}

stage deps "$top/tools/deps.sh" test
stage build build
# Every group but the real-time ones, side by side.
stage tests suite build -LE realtime
# The game through real sound servers in real time, and its frames counted
# against the display's vblanks, after the rest: on a player's machine it does
# not share every core with a test suite and five other games.
stage realtime suite build -L realtime
# The groups labelled "sanitized": the rule tests, a shorter soak, and the runs
# of the real program with bad assets and with files of common tools.
stage sanitizers sanitized
# The three asset loaders fuzzed for a minute, byte by byte and field by field,
# all six fuzzers at once, against the library built with the sanitizers, after
# the files that once broke them.
stage fuzz "$top/tests/fuzz/fuzz.sh" 60
# The Windows game, its ZIP and installer: what they say they are, two builds
# of them the same, and played under Wine.
stage windows windows
stage resources "$top/tests/download/resources.sh" "$top/build-win/game"
stage reproducible "$top/tests/download/reproducible.sh"
stage wine "$top/tests/wine/run" "$top/build-win/game"
stage web web

passed=0 failed=0
echo
printf '%-14s %-7s %s\n' stage result time
for i in "${!names[@]}"; do
  printf '%-14s %-7s %d:%02d\n' "${names[i]}" "${results[i]}" $((times[i] / 60)) $((times[i] % 60))
  if [ "${results[i]}" = passed ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
printf '%-14s %-7s %d:%02d\n' total "" $((SECONDS / 60)) $((SECONDS % 60))
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
