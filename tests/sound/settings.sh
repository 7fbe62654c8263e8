#!/usr/bin/env bash
# settings.sh CASE, under xrun: the buffer the game's stream is really opened
# with, as a PulseAudio server of the test's own is asked for it (its log gives
# each stream's requests). This only checks that the game's settings and a
# player's are applied; what they are for, effects heard soon and a song that
# does not break up, is tested by their sound (realtime.sh).
#   game        the game's own driver (sound_linux.cpp) plays, not the
#               library's ALSA driver, and asks the server to hold the game's
#               own queue;
#   player      a player's ~/allegro.cfg that names another queue
#               (server_frames, twice the game's own, as the first run shows
#               it): the player's;
#   alsa.game   a player's ~/allegro.cfg that picks the library's ALSA driver
#               (digi_card = ALSA): the game's own fragments, not the library's
#               five of 1024 frames;
#   alsa.player the same naming another fragment size only (twice the game's
#               own): the player's size, the game's count.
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
# allegro.cfg of CFG's lines when given; sets $streams: each ALSA stream of the
# game as the server created it, its sample format, then the frames of its
# buffer and of its refill; and $queues: each stream of the game's own driver,
# its sample format, then the frames it asked the server to hold.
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
  queues=$(awk '
    /Created input .*"Gobbledot"/ { format = $0; sub(/.*sample [a-z]+ /, "", format); sub(/ and channel map.*/, "", format); want = 1; next }
    /Requested tlength=/ && want { t = $0; sub(/.*tlength=/, "", t); sub(/ ms.*/, "", t); printf "%s|%.0f\n", format, t * 44.1; want = 0 }' "$srv_dir/server.log")
  [ -n "$streams$queues" ] || { tail -n 20 "$srv_dir/server.log" >&2; fail "the game opened no stream"; }
}

# Every stream of $streams 16-bit stereo, in COUNT fragments of SIZE.
opened() {  # COUNT SIZE
  [ -n "$streams" ] || fail "no stream of the library's ALSA driver"
  while IFS='|' read -r format buffer refill; do
    [[ $format == "s16le 2ch "* ]] || fail "a stream of $format, not 16-bit stereo"
    echo "stream $format: $buffer frames in fragments of $refill; expected $1 of $2"
    [ "$refill" = "$2" ] && [ "$buffer" = $(($1 * $2)) ] ||
      fail "the stream holds $buffer frames in fragments of $refill, not $1 of $2"
  done <<<"$streams"
}

# Only the game's own driver played, each stream 16-bit stereo asking for
# FRAMES.
asked() {  # FRAMES
  [ -z "$streams" ] || fail "the library's ALSA driver played: $streams"
  [ -n "$queues" ] || fail "no stream of the game's own driver"
  local format held
  while IFS='|' read -r format held; do
    [[ $format == "s16le 2ch "* ]] || fail "a stream of $format, not 16-bit stereo"
    echo "stream $format: asked to hold $held frames; expected $1"
    [ "$held" = "$1" ] || fail "the stream asked to hold $held frames, not $1"
  done <<<"$queues"
}

alsa='[sound]
digi_card = ALSA'
case $case in
  game|player)
    play game
    [ -z "$streams" ] || fail "the library's ALSA driver played, not the game's own: $streams"
    IFS='|' read -r _ frames <<<"$(head -n1 <<<"$queues")"
    asked "$frames"
    [ "$case" = game ] || { play player "$(printf '[sound]\nserver_frames = %s' $((frames * 2)))"; asked $((frames * 2)); } ;;
  alsa.game|alsa.player)
    play game "$alsa"
    IFS='|' read -r _ buffer size <<<"$(head -n1 <<<"$streams")"
    count=$((buffer / size))
    opened "$count" "$size"
    if [ "$case" = alsa.game ]; then
      [ "$count x $size" != "5 x 1024" ] ||
        fail "the library's own five fragments of 1024 frames: the game's settings are not applied"
    else
      play player "$(printf '%s\nalsa_fragsize = %s' "$alsa" $((size * 2)))"
      opened "$count" $((size * 2))
    fi ;;
  *) fail "unknown case" ;;
esac
finish
