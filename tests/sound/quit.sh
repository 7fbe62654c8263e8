#!/usr/bin/env bash
# quit.sh SERVER, under xrun: the game quit as a player quits it, through a real
# sound server (server.sh: pulse or pipewire) under a window manager, once by
# ESC and once by the window's close button, 3 s into the song. Each time:
# the window leaves the screen within 50 ms of the request (the game sees a
# key within a frame, and hides its window before the sound fades; a window
# that stayed for the fade went some 300 ms later), the program ends with
# status 0 within half a second, and its sound ends without a click (the
# largest step into the silence after it at most 256, as in realtime.sh).
# Environment: GAME, GOBBLEDOT_DATA, FIXEDTIME, STAMP, UNMAPPED (unmapped.cpp),
# PIPEWIRE_ALSA.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/lib.sh"
. "$here/../harness/server.sh"
server=$1
case_name="$server quit"
dir=$XRUN_DIR/$server
onfail() { [ -n "${srv_dir:-}" ] && tail -n 5 "$srv_dir"/*.log; }
trap 'stopserver; stopwm' EXIT

startserver "$server" "$dir" || fail "the server did not start"
startwm || fail "no window manager"
for way in esc close; do
  record "$dir/$way.raw" "$dir/$way.times"
  spawn "$GOBBLEDOT_DATA" env LD_PRELOAD="$FIXEDTIME" GOBBLEDOT_TIME="$quiet_seed" "$GAME"
  wid=$(gamewindow "$pid") || { kill -9 "$pid" 2>/dev/null; cat "$XRUN_DIR/err" >&2; fail "no window"; }
  sleep 3
  "$UNMAPPED" "$wid" > "$dir/$way.gone" &
  watcher=$!
  for _ in $(seq 100); do grep -q ready "$dir/$way.gone" && break; sleep 0.02; done
  asked=$("$STAMP" now) t0=$(date +%s%N)
  case $way in
    esc) xdotool keydown --window "$wid" Escape ;;
    close) closewindow "$wid" || miss "$way: the window manager took no request" ;;
  esac
  endms "$t0"
  xdotool keyup Escape 2>/dev/null
  wait "$watcher"
  gone=$(tail -n1 "$dir/$way.gone")
  [ "$status" = 0 ] || fail "$way: the game ended with status $status"
  [ "$gone" != none ] || fail "$way: the window stayed on the screen"
  gone_ms=$(awk -v g="$gone" -v a="$asked" 'BEGIN { printf "%.1f", (g - a) / 1e6 }')
  sleep 0.3
  stoprecord
  figures=$(python3 "$here/measure.py" "$dir/$way.raw" "$dir/$way.times") || fail "could not measure the recording"
  step=$(sed -n 's/.*\<end_step=\([^ ]*\).*/\1/p' <<<"$figures")
  echo "$server $way: window_gone_ms=$gone_ms end_ms=$ms end_step=$step"
  [ -n "${SOUND_FIGURES:-}" ] && echo "$server $way: window_gone_ms=$gone_ms end_ms=$ms end_step=$step" >> "$SOUND_FIGURES"
  [ -n "$step" ] || fail "$way: nothing heard: $figures"
  check "$way: the window gone within 50 ms ($gone_ms ms)" within "$gone_ms" "<=" 50
  check "$way: the program ended within 500 ms ($ms ms)" within "$ms" "<=" 500
  check "$way: no click at quit (a step of $step)" within "$step" "<=" 256
done
finish
