#!/usr/bin/env bash
# settings.sh game|player, under xrun: the fragments the library's ALSA driver
# really opens the game's stream with, as a PulseAudio server of the test's own
# is asked for them (its log gives each stream's buffer and refill in bytes).
#   game     the size and count the game gives the library (soundsettings() in
#            main.cpp, read from there);
#   player   the same with a player's ~/allegro.cfg that names another size
#            only: the player's size, the game's count.
# Environment: GAME, GOBBLEDOT_DATA (the game's folder), MAINCPP (the game's
# main.cpp).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/lib.sh"
. "$here/../harness/server.sh"
case=$1
case_name="settings $case"
onfail() { stopserver; }
trap stopserver EXIT

setting() {
  sed -n "s/.*{\"$1\", \"\([0-9]*\)\"}.*/\1/p" "$MAINCPP" | head -n1 | grep .
}
size=$(setting alsa_fragsize) || fail "no alsa_fragsize in $MAINCPP"
count=$(setting alsa_numfrags) || fail "no alsa_numfrags in $MAINCPP"

startserver pulse "$XRUN_DIR/pulse" || fail "the server did not start"
if [ "$case" = player ]; then
  size=$((size * 2))
  printf '[sound]\nalsa_fragsize = %s\n' "$size" > "$HOME/allegro.cfg"
fi

spawn "$GOBBLEDOT_DATA" "$GAME"
wid=$(gamewindow "$pid") || { kill -9 "$pid" 2>/dev/null; cat "$XRUN_DIR/err" >&2; fail "no window"; }
status=0
quitgame "$pid" "$wid" || status=$?
[ "$status" = 0 ] || fail "the game ended with status $status"
stopserver

# Each stream of the game, as the server created it: its sample format, then
# the buffer (tlength) and refill (minreq) its client asked for, in bytes.
streams=$(awk '
  /Created input .*"ALSA Playback"/ { format = $0; sub(/.*sample [a-z]+ /, "", format); sub(/ and channel map.*/, "", format); want = 1; next }
  /memblockq requested:/ && want && asked {
    t = $0; sub(/.*tlength=/, "", t); sub(/,.*/, "", t)
    m = $0; sub(/.*minreq=/, "", m); sub(/ .*/, "", m)
    print format "|" t "|" m; want = asked = 0 }
  /Requested tlength=/ { asked = 1 }' "$srv_dir/server.log")
[ -n "$streams" ] || { tail -n 20 "$srv_dir/server.log" >&2; fail "the game opened no stream"; }
while IFS='|' read -r format buffer refill; do
  [[ $format == "s16le 2ch "* ]] || fail "a stream of $format, not 16-bit stereo"
  echo "stream $format: $((buffer / 4)) frames in fragments of $((refill / 4)); asked for $count of $size"
  [ "$refill" = $((size * 4)) ] && [ "$buffer" = $((size * count * 4)) ] ||
    fail "the stream holds $((buffer / 4)) frames in fragments of $((refill / 4)), not $count of $size"
done <<<"$streams"
stopserver
finish
