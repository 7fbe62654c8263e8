#!/usr/bin/env bash
# bench/play-measure.sh [RUNS]: runs the real game RUNS times (default 3) in each
# of two scenes, each run on a fresh virtual display (tests/harness/xrun) with
# the seed fixed (tests/harness fixedtime preload), and reports per scene the
# spread (min / median / max) of:
#   - the time from launch to the welcome box (the stub xmessage's log is written);
#   - the game's and the X server's CPU use over SECS seconds, as a share of one core;
#   - the game's peak resident memory (VmHWM).
# Scenes: "play", SECS of play with no key held, with a seed under which no ball
# reaches the hero for well over that time; "over", SECS on the game-over screen,
# with a seed under which a ball reaches the hero in the first frames. Both seeds
# are checked first by replaying those games with the game's own code
# (gobbledot_seeds). Environment: GOBBLEDOT_BUILD (build folder, default
# build-bench, configured and built here unless GOBBLEDOT_NOBUILD=1), GOBBLEDOT
# (the game binary to measure, default the build's), GOBBLEDOT_DATA (the folder it
# runs in, default the build's data/, as tools/play.sh), SECS (default 10).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${GOBBLEDOT_BUILD:-$top/build-bench}
game=${GOBBLEDOT:-$build/gobbledot}
data=${GOBBLEDOT_DATA:-$build/data}
secs=${SECS:-10}
fixedtime=$build/tests/harness/libfixedtime.so
quiet=1767225633  # no ball reaches the hero in 1500 frames (21 s)
quick=1767225613  # a ball reaches the hero in frame 3: game over

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# One run, on the display xrun gave us: prints "startup_ms game_% x_% hwm_kB".
if [ "${1:-}" = --run ]; then
  scene=$2 seed=$3
  xvfb=$(pgrep -P "$PPID" -x Xvfb)
  start=$(date +%s.%N)
  (cd "$data" && LD_PRELOAD=$fixedtime GOBBLEDOT_TIME=$seed exec "$game") >/dev/null 2>&1 &
  pid=$!
  until [ -s "$XMESSAGE_LOG" ]; do sleep 0.005; done
  boxed=$(stat -c %.9Y "$XMESSAGE_LOG")
  wid=$(xdotool search --sync --class gobbledot | head -n1)
  sleep "$([ "$scene" = play ] && echo 1 || echo 2)"  # settled; the game over shown
  g0=$(ticks "$pid") x0=$(ticks "$xvfb") t0=$(date +%s.%N)
  sleep "$secs"
  g1=$(ticks "$pid") x1=$(ticks "$xvfb") t1=$(date +%s.%N)
  hwm=$(awk '/^VmHWM:/{print $2}' "/proc/$pid/status")
  xdotool keydown --window "$wid" Escape
  wait "$pid"
  awk -v s="$start" -v b="$boxed" -v g="$((g1 - g0))" -v x="$((x1 - x0))" \
      -v t="$(awk -v a="$t0" -v b="$t1" 'BEGIN{print b - a}')" -v hz="$(getconf CLK_TCK)" -v m="$hwm" \
      'BEGIN{printf "%.1f %.2f %.2f %d\n", (b - s) * 1000, g / hz / t * 100, x / hz / t * 100, m}'
  exit 0
fi

runs=${1:-3}
if [ "${GOBBLEDOT_NOBUILD:-0}" != 1 ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DGOBBLEDOT_BENCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target gobbledot gobbledot_data gobbledot_seeds fixedtime >/dev/null
fi
xrun=$top/tests/harness/xrun

# The seeds still do what they are chosen for under the current rules.
check=$(cd "$data" && "$xrun" "$build/bench/gobbledot_seeds" "$quiet" "$quiet" 1500 2>/dev/null
        cd "$data" && "$xrun" "$build/bench/gobbledot_seeds" "$quick" "$quick" 1500 2>/dev/null)
echo "$check" | awk -v q="$quiet" -v k="$quick" '
  $1 == q { ok += ($2 == "none") } $1 == k { ok += ($2 != "none" && $2 <= 10 && $3 == 0) }
  END { exit ok == 2 ? 0 : 1 }' || {
  echo "play-measure: the seeds no longer fit the rules; pick others with gobbledot_seeds:" >&2
  echo "$check" >&2; exit 1; }

echo "$(nproc) cores; $game; ${secs} s per scene, $runs runs each; min / median / max"
for scene in play over; do
  seed=$([ "$scene" = play ] && echo "$quiet" || echo "$quick")
  for _ in $(seq "$runs"); do "$xrun" "$0" --run "$scene" "$seed" 2>/dev/null; done |
  awk -v scene="$scene" '
    { for (c = 1; c <= 4; c++) v[c, NR] = $c }
    function spread(c, f,   i, j, n, a, t) {
      n = NR; for (i = 1; i <= n; i++) a[i] = v[c, i]
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j-1] > a[j]; j--) { t = a[j]; a[j] = a[j-1]; a[j-1] = t }
      return sprintf(f " / " f " / " f, a[1], (n % 2 ? a[(n+1)/2] : (a[n/2] + a[n/2+1]) / 2), a[n])
    }
    END {
      printf "%-5s start-up to welcome box (ms): %s\n", scene, spread(1, "%.1f")
      printf "%-5s game CPU (%% of a core):       %s\n", scene, spread(2, "%.2f")
      printf "%-5s X server CPU (%% of a core):   %s\n", scene, spread(3, "%.2f")
      printf "%-5s game peak RSS (kB):           %s\n", scene, spread(4, "%d")
    }'
done
echo "targets: game under 3% of a core while playing; peak RSS under 16 MB (16384 kB); start-up under 150 ms"
