# Sourced by the benchmarks that play the real game (latency.sh, pace.sh,
# play-measure.sh): the tests' harness (tests/harness/lib.sh), the build they
# measure, and what the environment tells them:
#   GOBBLEDOT_BUILD   the build folder (default build-bench), configured and
#                     built by benchbuild unless GOBBLEDOT_NOBUILD=1;
#   GOBBLEDOT         the game to measure ("now"), by default the build's;
#   GOBBLEDOT_BEFORE  another build of the game to measure beside it ("before");
#   GOBBLEDOT_DATA    the folder the games run in, by default the build's data/,
#                     with the song's patch list, as tools/play.sh runs it.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$top/tests/harness/lib.sh"
build=${GOBBLEDOT_BUILD:-$top/build-bench}
game=${GOBBLEDOT:-$build/gobbledot}
before=${GOBBLEDOT_BEFORE:-}
data=${GOBBLEDOT_DATA:-$build/data}
fixedtime=$build/tests/harness/libfixedtime.so
tool=$build/tests/e2e/e2etool
xrun=$top/tests/harness/xrun

# benchbuild TARGET...: the game, its files, the seed's time() and TARGETs
# built in the bench build, unless GOBBLEDOT_NOBUILD=1.
benchbuild() {
  [ "${GOBBLEDOT_NOBUILD:-0}" != 1 ] || return 0
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DGOBBLEDOT_BENCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target gobbledot gobbledot_data fixedtime "$@" >/dev/null
}

# The games measured, each WHO:BINARY: "before" first when there is one.
games=("now:$game")
[ -z "$before" ] || games=("before:$before" "${games[@]}")

# inturn ROUND ITEM...: sets the array order to the ITEMs, backwards in every
# other round, so that no build or scene always runs first on a machine whose
# load drifts.
inturn() {
  local round=$1 i j t
  shift
  order=("$@")
  [ $((round % 2)) = 0 ] || return 0
  for ((i = 0, j = ${#order[@]} - 1; i < j; i++, j--)); do
    t=${order[i]}; order[i]=${order[j]}; order[j]=$t
  done
}

# playgame BINARY [SEED]: starts that game in $data with time() fixed at SEED
# (the quiet seed: no ball reaches the hero for 25 s) and the player's
# real-time allegro.cfg in $XRUN_DIR/home, and waits for its window; sets pid
# and wid, and win, the window it draws in.
playgame() {
  realtimecfg "$XRUN_DIR/home"
  spawn "$data" env HOME="$XRUN_DIR/home" LD_PRELOAD="$fixedtime" GOBBLEDOT_TIME="${2:-$quiet_seed}" "$1"
  wid=$(gamewindow "$pid")
  win=$(xwininfo -children -id "$wid" | awk '/^ +0x/ { print $1; exit }')
}
