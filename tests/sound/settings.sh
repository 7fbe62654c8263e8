#!/usr/bin/env bash
# settings.sh game|player, under xrun: the fragments the library's ALSA driver
# really opens the game's stream with, as a PulseAudio server of the test's own
# is asked for them (its log gives each stream's buffer and refill in bytes).
# This only checks that the library applies the game's settings and a
# player's; what the game's fragments are for, effects heard soon and a song
# that does not break up, is tested by their sound (realtime.sh).
#   game     the game's own settings are in force: its stream is not opened
#            with the library's own five fragments of 1024 frames;
#   player   a player's ~/allegro.cfg that names another size only (twice the
#            game's own, as the first run shows it): the player's size, the
#            game's count.
# Environment: GAME, GOBBLEDOT_DATA (the game's folder).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/lib.sh"
. "$here/../harness/server.sh"
case=$1
case_name="settings $case"
onfail() { stopserver; }
trap stopserver EXIT

# The game played once through a server of its own, with a player's
# allegro.cfg of CFG's lines when given; sets $streams: each stream of the game
# as the server created it, its sample format, then the frames of its buffer
# and of its refill.
play() {  # NAME [CFG]
  startserver pulse "$XRUN_DIR/$1" || fail "the server did not start"
  [ -n "${2:-}" ] && printf '%s\n' "$2" > "$HOME/allegro.cfg"
  spawn "$GOBBLEDOT_DATA" "$GAME"
  wid=$(gamewindow "$pid") || { kill -9 "$pid" 2>/dev/null; cat "$XRUN_DIR/err" >&2; fail "no window"; }
  status=0
  quitgame "$pid" "$wid" || status=$?
  [ "$status" = 0 ] || fail "the game ended with status $status"
  stopserver
  streams=$(awk '
    /Created input .*"ALSA Playback"/ { format = $0; sub(/.*sample [a-z]+ /, "", format); sub(/ and channel map.*/, "", format); want = 1; next }
    /memblockq requested:/ && want && asked {
      t = $0; sub(/.*tlength=/, "", t); sub(/,.*/, "", t)
      m = $0; sub(/.*minreq=/, "", m); sub(/ .*/, "", m)
      print format "|" t / 4 "|" m / 4; want = asked = 0 }
    /Requested tlength=/ { asked = 1 }' "$srv_dir/server.log")
  [ -n "$streams" ] || { tail -n 20 "$srv_dir/server.log" >&2; fail "the game opened no stream"; }
}

# Every stream of $streams 16-bit stereo, in COUNT fragments of SIZE.
opened() {  # COUNT SIZE
  while IFS='|' read -r format buffer refill; do
    [[ $format == "s16le 2ch "* ]] || fail "a stream of $format, not 16-bit stereo"
    echo "stream $format: $buffer frames in fragments of $refill; expected $1 of $2"
    [ "$refill" = "$2" ] && [ "$buffer" = $(($1 * $2)) ] ||
      fail "the stream holds $buffer frames in fragments of $refill, not $1 of $2"
  done <<<"$streams"
}

play game
IFS='|' read -r _ buffer size <<<"$(head -n1 <<<"$streams")"
count=$((buffer / size))
opened "$count" "$size"
case $case in
  game)
    [ "$count x $size" != "5 x 1024" ] ||
      fail "the library's own five fragments of 1024 frames: the game's settings are not applied" ;;
  player)
    play player "$(printf '[sound]\nalsa_fragsize = %s' $((size * 2)))"
    opened "$count" $((size * 2)) ;;
  *) fail "unknown case" ;;
esac
finish
