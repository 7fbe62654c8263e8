#!/usr/bin/env bash
# pace.sh CASE: the pace of the real game in a real window, counted against the
# display's own vertical blank for that window (X Present), as e2etool pace
# reads it from outside: every vblank the server reports, and every new frame
# that lands on the window (XDamage). Run under tests/harness/xrun; needs GAME,
# TOOL (e2etool), FIXEDTIME, DOUBLE (presentdouble) and GOBBLEDOT_DATA.
#   onepervblank  10 s of play: one frame a vblank;
#   late          the game held up now and then: a late frame waits for the
#                 next vblank, never two frames in one;
#   withheld      no vblank answered for 2 s: the game plays on at the
#                 library's tick, then goes back to the vblank;
#   bound         the first frame whose vblank is not answered waits no
#                 longer than the bound (50 ms) before the tick takes over;
#   lagging       each answer comes one request late: no wait ends on the
#                 answer to the frame before;
#   nopresent     a server without Present: the library's tick;
#   hidden        the window unmapped, its vblanks withheld or not: ESC still
#                 quits within a second.
set -uo pipefail
case_=${1:?usage: pace.sh CASE}
: "${GAME:?}" "${TOOL:?}" "${FIXEDTIME:?}" "${DOUBLE:?}" "${GOBBLEDOT_DATA:?}" "${XRUN_DIR:?run me under xrun}"
. "$(dirname "$0")/../harness/lib.sh"
case_name="pace $case_"
onfail() { echo "--- the game's output:"; cat "$XRUN_DIR/out" "$XRUN_DIR/err" 2>/dev/null; }

# Frames never shown may be 1% of the vblanks, and 3 more: beside stress-ng
# --cpu 15 the game drew never more than two frames too many in 600 vblanks.
# A game woken late on a busy machine misses a vblank now and then, and so does
# the plain client (steady.cpp) counted beside it over the same seconds: the
# game's vblanks with no new frame may be twice the client's, and 3% and 5
# more. At load 20-45 the game missed 5-80 in 600 vblanks (or 300), the client
# 1-57, the game at most 2.2 times the client's and 14, or the client's and 10.
mostunseen() { echo $((V / 100 + 3)); }
mostidle() { echo $((2 * SI + V * 3 / 100 + 5)); }

# steady: starts the plain client that draws one frame a vblank (steady.cpp)
# in a window of its own; pace then counts it too, over the same seconds.
steady() {
  "$STEADY" > "$XRUN_DIR/steady" &
  steadypid=$!
  local _
  for _ in $(seq 100); do [ -s "$XRUN_DIR/steady" ] && break; sleep 0.05; done
  steadywin=$(cat "$XRUN_DIR/steady")
  [ -n "$steadywin" ] || fail "the plain client drew no window"
}

# play [VAR=VALUE...]: starts the game, with the seed under which no ball
# reaches the hero for 25 s and the environment given, and waits until it
# plays; sets pid, wid and win (the window the game draws in).
play() {
  mkdir -p "$XRUN_DIR/home"
  spawn "$GOBBLEDOT_DATA" env HOME="$XRUN_DIR/home" LD_PRELOAD="$FIXEDTIME${PRELOAD:+:$PRELOAD}" \
    GOBBLEDOT_TIME="$quiet_seed" "$@" "$GAME"
  wid=$(gamewindow "$pid") || fail "no game window"
  win=$(xwininfo -children -id "$wid" | awk '/^ +0x/ { print $1; exit }')
  sleep 1
}

# pace SECS: counts over SECS; sets V (vblanks), F (frames), U (frames never
# shown) and I (vblanks with no new frame); with the plain client started,
# SF and SI, its frames and its vblanks with no new frame over the same
# seconds.
pace() {
  local out counter=
  if [ -n "${steadywin:-}" ]; then
    "$TOOL" pace "$steadywin" "$1" > "$XRUN_DIR/steady.pace" &
    counter=$!
  fi
  out=$("$TOOL" pace "$win" "$1")
  echo "  over $1 s: $out"
  read -r _ V _ F _ U _ I <<< "$out"
  if [ -n "$counter" ]; then
    wait "$counter"
    echo "  the plain client: $(cat "$XRUN_DIR/steady.pace")"
    read -r _ _ _ SF _ _ _ SI < "$XRUN_DIR/steady.pace"
  fi
}

# ends SECS: whether the game ends within SECS of ESC pressed.
ends() {
  local i
  xdotool keydown --window "$wid" Escape
  for ((i = 0; i < $1 * 100; i++)); do
    running || return 0
    sleep 0.01
  done
  return 1
}

quit() {
  quitgame "$pid" "$wid" >/dev/null
  [ -z "${steadypid:-}" ] || { kill "$steadypid"; wait "$steadypid"; } 2>/dev/null
}

case_onepervblank() {
  steady
  play
  pace 10
  check "frames never shown: $U, at most $(mostunseen)" within "$U" "<=" "$(mostunseen)"
  check "vblanks with no new frame: $I (the plain client's $SI), at most $(mostidle)" within "$I" "<=" "$(mostidle)"
  quit
}

# Held up at random moments, 60 times for 20-60 ms: each time a vblank or more
# go by with no frame, and the frame drawn late must not be followed by another
# before the next vblank (Xvfb answers a request for a vblank already gone by at
# once about every other time).
case_late() {
  play
  (for _ in $(seq 60); do
     sleep "$(printf 0.%03d $((RANDOM % 70 + 50)))"
     kill -STOP "$pid"; sleep "$(printf 0.%03d $((RANDOM % 40 + 20)))"; kill -CONT "$pid"
   done) &
  local holder=$!
  pace 8
  wait "$holder"
  check "frames never shown: $U, at most $(mostunseen)" within "$U" "<=" "$(mostunseen)"
  check "and the game went on: $F frames in $V vblanks" within "$F" ">=" "$V / 2"
  quit
}

case_withheld() {
  steady
  PRELOAD=$DOUBLE play GOBBLEDOT_WITHHOLD="$XRUN_DIR/withhold"
  touch "$XRUN_DIR/withhold"
  sleep 0.5
  echo "vblanks withheld:"
  pace 1.5
  # The library's 70 ticks a second against the display's 60, at which the
  # plain client draws over the same seconds: at load 20-45 the game drew
  # 1.14-1.27 times the client's frames.
  check "the game plays on at the library's tick: $F frames to the plain client's $SF in $V vblanks" \
    within "$F" ">=" "$SF * 1.08"
  rm "$XRUN_DIR/withhold"
  sleep 0.5
  echo "vblanks answered again:"
  pace 5
  check "back on the vblank: frames never shown $U, at most $(mostunseen)" within "$U" "<=" "$(mostunseen)"
  check "vblanks with no new frame: $I (the plain client's $SI), at most $(mostidle)" within "$I" "<=" "$(mostidle)"
  quit
}

# Vblanks with no new frame while the vblanks stop being answered, three times
# for half a second with half a second answered between, against the same
# count over as long with every vblank answered, just before. Each time, the
# one frame that waits out the bound (50 ms) and then the first tick leave
# four or five vblanks idle, a bound of 150 ms ten or more; on the tick no
# vblank is idle, and the game goes back to the vblank with none.
case_bound() {
  PRELOAD=$DOUBLE play GOBBLEDOT_WITHHOLD="$XRUN_DIR/withhold"
  echo "answered:"
  pace 3
  local before=$I
  echo "withheld three times:"
  (for _ in 1 2 3; do
     sleep 0.4; touch "$XRUN_DIR/withhold"; sleep 0.5; rm "$XRUN_DIR/withhold"; sleep 0.1
   done) &
  pace 3
  wait $!
  check "vblanks with no new frame: $I, at most 21 more than the $before just before" \
    within "$I" "<=" "$before + 21"
  quit
}

# Answers one request late: a frame's own answer never comes within its wait,
# so each wait ends at the bound and then on the tick, at most one frame in
# two vblanks. A wait ended by the answer to the frame before would show a
# frame a vblank.
case_lagging() {
  PRELOAD=$DOUBLE play GOBBLEDOT_LAG="$XRUN_DIR/lag"
  touch "$XRUN_DIR/lag"
  sleep 0.5
  pace 2
  check "no wait ends on an earlier answer: $F frames in $V vblanks" within "$F" "<=" "$V * 0.75"
  check "and the game goes on" within "$F" ">=" "$V / 5"
  quit
}

case_nopresent() {
  PRELOAD=$DOUBLE play GOBBLEDOT_NOPRESENT=1
  pace 5
  check "the library's tick: $F frames in $V vblanks, 70 to 60" within "$F" ">=" "$V * 1.08"
  check "and no faster" within "$F" "<=" "$V * 1.25"
  quit
}

case_hidden() {
  local withheld
  for withheld in no yes; do
    PRELOAD=$DOUBLE play GOBBLEDOT_WITHHOLD="$XRUN_DIR/withhold"
    [ "$withheld" = yes ] && touch "$XRUN_DIR/withhold"
    xdotool windowunmap --sync "$wid"
    sleep 1
    check "hidden, vblanks withheld: $withheld; ESC quits within a second" ends 1
    kill -KILL "$pid" 2>/dev/null
    ended 5
    rm -f "$XRUN_DIR/withhold"
  done
}

case $case_ in
  onepervblank | late | withheld | bound | lagging | nopresent | hidden) "case_$case_" ;;
  *) echo "unknown case $case_" >&2; exit 2 ;;
esac
finish
