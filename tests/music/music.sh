#!/usr/bin/env bash
# music.sh CASE GAME DIR FIXEDTIME, under xrun: plays the first seconds of a game from DIR
# and measures the sound captured from ALSA.
#   song     DIR holds patches.cfg: the song must be heard;
#   silent   DIR holds no patches.cfg: only the effects, and the chosen seed
#            makes no effect sound in that time, so near silence;
#   nopats   DIR holds the nine files, and this script adds a patches.cfg whose
#            patches are not installed: silent, and the game plays as usual.
# Seed 4 (GOBBLEDOT_TIME through the fixed-time preload) hits nothing, flower,
# heart nor ball, in the first 6 seconds with no key held.
set -euo pipefail
. "$(dirname "$0")/../harness/lib.sh"
case=$1 game=$2 dir=$3 fixedtime=$4
seconds=3.5
case_name=$case

if [ "$case" = nopats ]; then
  silentdata "$XRUN_DIR/nopats" "$dir"
  sed 's|^dir .*|dir /nonexistent/freepats|' /etc/timidity/freepats.cfg > "$XRUN_DIR/timidity.cfg"
  "$(dirname "$0")/../../tools/patches.sh" "$XRUN_DIR/timidity.cfg" "$XRUN_DIR/nopats/patches.cfg"
  dir=$XRUN_DIR/nopats
fi
[ -f "$dir/patches.cfg" ] || [ "$case" = silent ] || fail "no patches.cfg in $dir"
[ ! -f "$dir/patches.cfg" ] || [ "$case" != silent ] || fail "a patches.cfg in $dir"

# The capture in real time, through the player's allegro.cfg, which the game's
# own patch setting must leave in force.
realtimecfg "$XRUN_DIR/home"

spawn "$dir" env HOME="$XRUN_DIR/home" LD_PRELOAD="$fixedtime" GOBBLEDOT_TIME=4 "$game"
wid=$(gamewindow "$pid") || { kill -9 "$pid" 2>/dev/null; cat "$XRUN_DIR/err" >&2; fail "no window"; }

# Play until the capture holds the seconds to measure.
want=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 44100 * 4 }')
for _ in $(seq 300); do
  [ "$(stat -c %s "$XRUN_CAPTURE" 2>/dev/null || echo 0)" -ge "$want" ] && break
  sleep 0.1
done
status=0
quitgame "$pid" "$wid" || status=$?
[ "$status" = 0 ] || fail "the game ended with status $status"
[ "$(stat -c %s "$XRUN_CAPTURE")" -ge "$want" ] || fail "the capture holds less than $seconds s"
[ "$(grep -c '^--$' "$XMESSAGE_LOG")" = 1 ] || { cat "$XMESSAGE_LOG" >&2; fail "a box besides the welcome box"; }

stats=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$XRUN_CAPTURE" -n trim 0 "$seconds" stats 2>&1)
rms=$(awk '/^RMS lev dB/ { print $4 }' <<<"$stats")
peak=$(awk '/^Pk lev dB/ { print $4 }' <<<"$stats")
echo "$case: first $seconds s: RMS $rms dBFS, peak $peak dBFS"
loud() { [ "$1" != -inf ] && within "$1" ">" "$2"; }
case $case in
  song) loud "$rms" -40 || fail "the song is not heard (RMS $rms dBFS)" ;;
  silent|nopats) ! loud "$peak" -60 || fail "sound where only silence was expected (peak $peak dBFS)" ;;
  *) fail "unknown case" ;;
esac
finish
