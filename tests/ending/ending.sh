#!/usr/bin/env bash
# ending.sh CASE: the built game asked to end in a state where play's own
# checks never run, under tests/harness/xrun. Needs GAME (the game), NOMAPWM
# (the window manager that never maps a window) and GOBBLEDOT_DATA. XDIES_RUNS
# (30 by default) is how many times the X server is killed in each xdies case.
set -uo pipefail
case_=${1:?usage: ending.sh CASE}
: "${GAME:?}" "${NOMAPWM:?}" "${GOBBLEDOT_DATA:?}" "${XRUN_DIR:?run me under xrun}"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/lib.sh"
work=$XRUN_DIR
case_name="ending $case_"
silentdata "$work/data"
BOUND=500  # ms: a quit ends the game within half a second, or as soon as ESC does
WINDOWBOUND=10  # s: the game's bound on its window's map

pid= wmpid= boxpid=
trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null; [ -z "$boxpid" ] || kill -KILL "$boxpid" 2>/dev/null
  [ -z "$wmpid" ] || kill "$wmpid" 2>/dev/null' EXIT

# launch [VAR=VALUE...]: the game in its files, with the default handling of
# the signals a terminal's foreground job has (a script's background job
# ignores SIGINT), the sound file sink in real time, and the environment's
# changes given.
launch() {
  realtimecfg "$work/home"
  : > "$XMESSAGE_LOG"
  spawn "$work/data" env --default-signal=TERM,INT,HUP HOME="$work/home" "$@" "$GAME"
}
nosignal() { ! grep -q "due to signal" "$work/out" "$work/err"; }
# alive PID: the process runs (a zombie, ended but not yet reaped, does not).
alive() { kill -0 "$1" 2>/dev/null && ! grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
mapstate() { xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ { print $3 }'; }
sooner() { [ "$1" -le "$BOUND" ] || [ "$1" -le "$2" ]; }

# inplay: waits (5 s at most) for the welcome box, which the stub answers,
# then half a second of play.
inplay() {
  for _ in $(seq 100); do welcomed && break; sleep 0.05; done
  sleep 0.5
}

# escref: how long ESC takes to end a game in play here, now: the reference a
# quit's end is judged against beside the half second (a busy machine holds
# both up alike).
escref() {
  local wid t0
  launch
  wid=$(gamewindow "$pid" 10) || fail "no window for the reference"
  inplay
  t0=$(date +%s%N)
  xdotool keydown --window "$wid" Escape 2>/dev/null
  endms "$t0"
  xdotool keyup Escape 2>/dev/null
  [ "$status" = 0 ] || fail "ESC did not end the reference game (status $status)"
  escms=$ms
  echo "reference: ESC ends a game in play in $escms ms"
}

# nomapwm: the window manager that never maps a window, once it holds the
# root's redirect.
nomapwm() {
  "$NOMAPWM" > "$work/wm.out" 2>&1 &
  wmpid=$!
  for _ in $(seq 100); do grep -q ready "$work/wm.out" && return 0; sleep 0.05; done
  fail "the window manager did not start"
}

# A signal before the window is mapped: the library waits for its window's
# MapNotify, which this window manager never lets come. The game ends through
# its own shutdown (its sound closed) by the signal, at once, and shows no box.
case_nomap() {
  local sig=$1 want wid t0
  want=$((128 + $(kill -l "$sig")))
  escref
  nomapwm
  filesink "$work/sound.wav" wav
  launch
  wid=$(gamewindow "$pid" 10) || fail "no window"
  sleep 1
  check "the window is left unmapped (${wid})" [ "$(mapstate "$wid")" = IsUnMapped ]
  check "the game waits meanwhile" running
  t0=$(date +%s%N)
  kill -"$sig" "$pid"
  endms "$t0" 3
  echo "SIG$sig before the window is mapped: status $status in $ms ms"
  check "SIG$sig ends the game with status $want" [ "$status" = "$want" ]
  check "at once (within $BOUND ms or ESC's $escms)" sooner "$ms" "$escms"
  check "through its shutdown: its sound was closed" soundclosed "$work/sound.wav"
  check "no box after the signal" eval '! welcomed'
  check "the library's own handler never ran" nosignal
}

# No signal: the window manager never maps the window. The game's wait is
# bounded: it ends with status 1 and says why, without a box (which would wait
# unmapped too).
case_bound() {
  local t0
  nomapwm
  launch
  gamewindow "$pid" 10 >/dev/null || fail "no window"
  t0=$(date +%s%N)
  endms "$t0" $((WINDOWBOUND * 2 + 5))
  echo "unmapped: status $status after $ms ms; said: $(cat "$work/out")"
  check "the game ends with status 1" [ "$status" = 1 ]
  check "after its bound" within "$ms" ">=" $((WINDOWBOUND * 1000 - 2000))
  check "it says the window was not shown" grep -q "^Couldn't show the window" "$work/out"
  check "no box" eval '[ ! -s "$XMESSAGE_LOG" ]'
}

# realbox: the game is launched with the real xmessage (the stub's folder
# left off PATH). boxup: waits for its box to show; sets $boxpid.
realbox() {
  local path=:$PATH:
  path=${path//:$harness\/bin:/:}
  path=${path#:}
  launch PATH="${path%:}"
}
boxup() {
  local box= _
  boxpid=
  for _ in $(seq 100); do
    boxpid=$(pgrep -P "$pid" -x xmessage)
    [ -n "$boxpid" ] && box=$(xdotool search --onlyvisible --class Xmessage 2>/dev/null)
    [ -n "$box" ] && return 0
    sleep 0.05
  done
  return 1
}

# A signal while the welcome box is up, the real xmessage (the stub answers at
# once) on a display with no window manager, so it shows: the box's program
# ends, then the game, by the signal and at once; its text is not printed
# instead.
case_box() {
  local sig=$1 want t0
  want=$((128 + $(kill -l "$sig")))
  escref
  realbox
  boxup || fail "the real box did not show"
  sleep 0.3
  t0=$(date +%s%N)
  kill -"$sig" "$pid"
  endms "$t0" 3
  echo "SIG$sig while the box is up: status $status in $ms ms"
  check "SIG$sig ends the game with status $want" [ "$status" = "$want" ]
  check "at once (within $BOUND ms or ESC's $escms)" sooner "$ms" "$escms"
  check "the box's program has ended" eval '! alive "$boxpid"'
  check "the box is gone" eval '[ -z "$(xdotool search --onlyvisible --class Xmessage 2>/dev/null)" ]'
  check "the box's text was not printed instead" eval '! welcomed "$work/out"'
  check "the library's own handler never ran" nosignal
}

# The X server killed (as it dies in a crash) at a random moment of the first
# quarter second after ESC, of play, of the real welcome box, or of the wait
# for a window the window manager never maps, each time on a display of the
# run's own under openbox (as on a player's desktop: with no window manager
# the hang after ESC that Xlib's own handler of a lost connection could cause
# never showed in 120 runs; under openbox, 2 in 60) or the one that never
# maps: the game ends each time, status 1 (or 0, where ESC's end came first),
# within a second, no process of it or of its box left after 2 s.
case_xdies() {
  local moment=$1 runs=${XDIES_RUNS:-30} run wid t0 statuses= left=0 late=0 times= bad=0
  for ((run = 1; run <= runs; run++)); do
    startdisplay || fail "no display"
    if [ "$moment" = nomap ]; then nomapwm; else startwm || fail "no window manager"; fi
    if [ "$moment" = box ]; then realbox; else launch; fi
    wid=$(gamewindow "$pid" 10) && case $moment in
      box) boxup ;;
      nomap) sleep 1 ;;
      *) inplay ;;
    esac || { stopdisplay; stopwm; miss "run $run: no window or box"; continue; }
    [ "$moment" = esc ] && xdotool keydown --window "$wid" Escape 2>/dev/null
    sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.3f", r / 32768 * 0.25 }')"
    t0=$(date +%s%N)
    kill -KILL "$display_pid"
    endms "$t0" 2
    wait "$display_pid" 2>/dev/null
    display_pid=
    stopwm
    [ -z "$wmpid" ] || { kill "$wmpid" 2>/dev/null; wait "$wmpid" 2>/dev/null; wmpid=; }
    [ -z "$boxpid" ] || ! alive "$boxpid" || { left=$((left + 1)); kill -KILL "$boxpid"; }
    boxpid=
    statuses+="$status "
    times+="$ms "
    [ "$status" != none ] || left=$((left + 1))
    [ "$status" = none ] || [ "$ms" -le 1000 ] || late=$((late + 1))
    case $moment:$status in esc:0 | *:1) ;; *) bad=$((bad + 1)) ;; esac
  done
  echo "X server killed ($moment, $runs runs): statuses $(tr ' ' '\n' <<<"$statuses" | grep . | sort | uniq -c | awk '{ printf "%s%s x%s", (NR > 1 ? ", " : ""), $2, $1 }')"
  echo "ends (ms after the kill): $times"
  check "no game or box left running 2 s after the kill ($left left)" [ "$left" = 0 ]
  check "each ended within a second ($late later)" [ "$late" = 0 ]
  check "each with status 1$([ "$moment" = esc ] && echo ' or 0') ($bad not)" [ "$bad" = 0 ]
}

case $case_ in
  nomap-TERM | nomap-INT | nomap-HUP) case_nomap "${case_#nomap-}" ;;
  nomap-bound) case_bound ;;
  box-TERM | box-INT | box-HUP) case_box "${case_#box-}" ;;
  xdies-esc) case_xdies esc ;;
  xdies-play) case_xdies play ;;
  xdies-box) case_xdies box ;;
  xdies-nomap) case_xdies nomap ;;
  *) echo "unknown case $case_" >&2; exit 2 ;;
esac
finish
