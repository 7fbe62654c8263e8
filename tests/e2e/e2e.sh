#!/usr/bin/env bash
# e2e.sh CASE: one end-to-end case, played on the built game from outside, under
# tests/harness/xrun (a display, a sound capture and a scratch folder of its own).
# Only the window, key events, screenshots, the captured sound, the exit status
# and the program's output are used. Needs in the environment: GAME (the game),
# TOOL (e2etool), FIXEDTIME (the time() preload that fixes the seed) and
# GOBBLEDOT_DATA (the folder the game runs in, with the song's patch list); the
# identity case FULLCOPY (the game that copies whole frames), the window case
# XICON (xicon). E2E_KEEP, when set, is where a failed case leaves pictures.
set -uo pipefail
case_=${1:?usage: e2e.sh CASE}
: "${GAME:?}" "${TOOL:?}" "${FIXEDTIME:?}" "${GOBBLEDOT_DATA:?}" "${XRUN_DIR:?run me under xrun}"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/lib.sh"
work=$XRUN_DIR
case_name="e2e $case_"
# The song only where a case listens for it: elsewhere the game's files alone.
DATA=$work/data
if [ "$case_" = music ]; then DATA=$GOBBLEDOT_DATA; else silentdata "$DATA"; fi
# Before it answers the welcome box the stub xmessage shoots the game's window
# behind it, then waits (10 s at most) until the test has pressed the keys it
# wants held from the first frame on and made $E2E_DIR/go.
export E2E_DIR=$work XMESSAGE_HOOK='
  case "$*" in *"'"${welcometext##*$'\n'}"'"*) ;; *) exit 0 ;; esac
  . "'"$here"'/../harness/lib.sh"
  w=$(xdotool search --class gobbledot 2>/dev/null | head -n 1)
  [ -z "$w" ] || screenshot "$E2E_DIR/behind.ppm" "$w"
  touch "$E2E_DIR/welcome"
  for ((i = 0; i < 200; i++)); do [ -e "$E2E_DIR/go" ] && break; sleep 0.05; done'

# The seeds (start_seed, still_seed, hit_seed, meet213_seed and the rest) are
# the harness's facts (facts.sh); the welcome text and the game-over lines,
# with where they stand, the game's (lib.sh reads them from its source).

# ---------------------------------------------------------------------------
# Checks (miss, check and fail are the harness's)
# ---------------------------------------------------------------------------
# sum A B: A + B (decimals both)
sum() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }

# ---------------------------------------------------------------------------
# Running the game
# ---------------------------------------------------------------------------
pid=
# launch SEED DIR: starts the game in DIR with time() fixed at SEED; the library
# reads $work/home/allegro.cfg, where the capture is made to run in real time
# (and CFG, more lines of [sound], when set). SIGNALS, when set, is env's
# option for the signals' handling the game starts with.
launch() {
  realtimecfg "$work/home" ${CFG:+"$CFG"}
  rm -f "$work/welcome" "$work/go"
  : > "$XMESSAGE_LOG"
  spawn "$2" env ${SIGNALS:+"$SIGNALS"} ${NODISPLAY:+-u DISPLAY} HOME="$work/home" LD_PRELOAD="$FIXEDTIME" \
    GOBBLEDOT_TIME="$1" "$GAME"
}

# start SEED: the game in $DATA, up to the welcome box (held until `go`).
start() {
  launch "$1" "$DATA"
  local i
  for ((i = 0; i < 200; i++)); do
    [ -e "$work/welcome" ] && break
    [ -e "$work/status" ] && break
    sleep 0.05
  done
  if [ ! -e "$work/welcome" ]; then
    miss "the welcome box did not open"
    cat "$work/out" "$work/err"
    finish
  fi
  wid=$(xdotool search --class gobbledot | head -n 1)
}
go() { touch "$work/go"; }                     # OK on the welcome box
down() { for k; do xdotool keydown --window "$wid" "$k"; done 2>/dev/null; }
up() { for k; do xdotool keyup --window "$wid" "$k"; done 2>/dev/null; }
shot() { screenshot "$work/$1.ppm" "$wid"; }
freeze() { kill -STOP "$pid"; sleep 0.05; }    # the window keeps the last frame
thaw() { kill -CONT "$pid"; }

lacks() { ! grep -q "$@"; }
like() { [[ $1 == $2 ]]; }  # like TEXT PATTERN
nosignal() { lacks "due to signal" "$work/out" "$work/err"; }
quitclean() {
  ended 5
  check "the program ends with status 0" [ "$status" = 0 ]
  check "no signal was caught" nosignal
}

# A failed case's pictures and output, kept in $E2E_KEEP.
onfail() {
  [ -n "${E2E_KEEP:-}" ] || return 0
  mkdir -p "$E2E_KEEP/$case_"
  cp "$work"/*.ppm "$work/out" "$work/err" "$XMESSAGE_LOG" "$E2E_KEEP/$case_/" 2>/dev/null
  echo "pictures and output kept in $E2E_KEEP/$case_"
}

# ---------------------------------------------------------------------------
# Reading a screenshot
# ---------------------------------------------------------------------------
# texton SHOT X Y TEXT: the text stands there, over whatever lies around it
# (not a black window).
texton() { textat "$work/$1.ppm" "$2" "$3" "$4" 0.5; }
textoff() { ! texton "$@"; }
# places SHOT SPRITE: "X Y" of every place where the sprite shows whole.
places() { "$TOOL" find "$work/$1.ppm" "$DATA/$2" | awk '$3 >= 0.99 { print $1, $2 }'; }
shows() { within "$("$TOOL" sprite "$work/$1.ppm" "$DATA/$2" "$3" "$4")" ">=" 0.99; }
same() { [ "$("$TOOL" differ "$work/$1.ppm" "$work/$2.ppm")" = 0 ]; }
# shotuntil SECONDS SHOT TEST...: screenshots until TEST holds.
shotuntil() {
  local secs=$1 name=$2 i
  shift 2
  for ((i = 0; i < secs * 10; i++)); do
    shot "$name"
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
gameover() {
  texton "$1" "$gameoverx" "$gameovery" "$gameovertext" && texton "$1" "$choicex" "$choicey" "$choicetext"
}

# ---------------------------------------------------------------------------
# Cases
# ---------------------------------------------------------------------------

# The welcome box over a black window, then the first frame of a game. With ESC
# and SPACE held every pass of the loop sets up a new game and draws its first
# frame without playing it, so the window keeps showing that frame.
case_startup() {
  start $start_seed
  check "the window is $windoww by $windowh" [ "$(xdotool getwindowgeometry "$wid" | grep -o '[0-9]*x[0-9]*')" = "${windoww}x$windowh" ]
  check "the window is black behind the welcome box" \
    [ "$("$TOOL" black "$work/behind.ppm")" = 1.0000 ]
  check "the welcome box says exactly its text" \
    [ "$(cat "$XMESSAGE_LOG")" = "$(printf '%s\n' -xrm '*international: true' -buttons OK:101 -default OK -center "$welcometext"$'\n' --)" ]
  down Escape space
  go
  sleep 0.5
  shot first
  sleep 0.3
  shot again
  check "every new game shows the same first frame" same first again
  check "the background is white" within "$("$TOOL" white "$work/first.ppm")" ">=" 0.9
  check "the score line says Score: 0    Lives: 1" scoreis "$work/first.ppm" 0 1
  check "the hero stands at 320,240" shows first gobbledot.bmp 320 240
  local want
  want=$("$TOOL" predict $start_seed)
  echo "$want" | sed 's/^/predicted: /'
  check "the four balls stand where the seed puts them, and only there" \
    [ "$(places first ball.bmp | sort)" = "$(echo "$want" | awk '/^b/ { print $2, $3 }' | sort)" ]
  check "the flower stands where the seed puts it" \
    [ "$(places first flower.bmp)" = "$(echo "$want" | awk '/^flower/ { print $2, $3 }')" ]
  check "the heart the first frame rolled stands where the seed puts it" \
    [ "$(places first heart.bmp)" = "$(echo "$want" | awk '/^heart/ { print $2, $3 }')" ]
  check "no game-over lines" textoff first "$gameoverx" "$gameovery" "$gameovertext"
  up space   # ESC still held: the program ends
  quitclean
}

# Each arrow held from the first frame on moves the hero in steps of 3 up to its
# bound, and no further. SPACE stays held: ESC then means "a new game" and its
# release starts play with the arrow already down, so every run is the same.
case_keys() {
  start $still_seed
  down Escape space
  go
  sleep 0.3
  local key bx by dx dy pos x y
  while read -r key bx by dx dy; do
    down "$key"
    up Escape
    sleep 0.3
    freeze
    shot "$key-on"
    thaw
    pos=$(places "$key-on" gobbledot.bmp)
    read -r x y <<< "$pos"
    echo "$key: hero at ${pos:-nowhere} during the move"
    check "$key: the hero is on its way in steps of 3" onway "${x:-0}" "${y:-0}" "$bx" "$by" "$dx" "$dy"
    check "$key: the hero reaches $bx,$by" shotuntil 5 "$key-end" shows "$key-end" gobbledot.bmp "$bx" "$by"
    sleep 0.3
    shot "$key-after"
    check "$key: and goes no further" [ "$(places "$key-after" gobbledot.bmp)" = "$bx $by" ]
    check "$key: the score line still says Lives: 1" scoreis "$work/$key-after.ppm" 0 1
    down Escape
    up "$key"
    sleep 0.2
  done <<'ROWS'
Right 617 240 1 0
Left 2 240 -1 0
Up 320 3 0 -1
Down 320 459 0 1
ROWS
  up space
  quitclean
}
# onway X Y BX BY DX DY: strictly between the start (320,240) and the bound, on the
# line of the move, a whole number of steps of 3 from the start.
onway() {
  local x=$1 y=$2 bx=$3 by=$4 dx=$5 dy=$6
  local along=$(((x - 320) * dx + (y - 240) * dy)) across=$(((x - 320) * dy + (y - 240) * dx))
  local span=$(((bx - 320) * dx + (by - 240) * dy))
  [ "$across" = 0 ] && [ "$along" -gt 0 ] && [ "$along" -lt "$span" ] && [ $((along % 3)) = 0 ]
}

# With no key pressed a ball meets the hero: the only life goes, "ouch" is heard,
# the hero is thrown, and the game-over lines stand over that last frame. SPACE
# plays the same game again to the same end; ESC then quits.
case_hit() {
  CFG="midi_card = 0" start $hit_seed
  go
  check "the game ends with the game-over lines" shotuntil 8 over gameover over
  check "the score line says Score: 0    Lives: 0" scoreis "$work/over.ppm" 0 0
  local pos
  pos=$(places over gobbledot.bmp)
  echo "hero thrown to ${pos:-nowhere}"
  check "the hero was thrown away from the middle" [ -n "$pos" -a "$pos" != "320 240" ]
  check "to the place that draws 82 and 83 give" [ "$("$TOOL" thrown $hit_seed ${pos:-0 0})" = 82 ]
  sleep 0.5
  shot still
  check "nothing moves on the game-over screen" same over still

  cp "$XRUN_CAPTURE" "$work/hit.raw"
  local heard
  heard=$("$TOOL" sound "$work/hit.raw" "$DATA/ouch.wav" | awk '$2 >= 0.9')
  echo "ouch heard (seconds, match, left, right): ${heard:-never}"
  check "ouch is heard once, in the centre" centred "$heard"

  down space
  sleep 0.1
  up space
  sleep 0.25
  freeze
  shot new
  thaw
  check "SPACE starts a new game: Score: 0    Lives: 1" scoreis "$work/new.ppm" 0 1
  check "with no game-over lines" textoff new "$gameoverx" "$gameovery" "$gameovertext"
  check "and the balls move again, to the same end" shotuntil 8 over2 gameover over2
  check "the same last frame as the first time" same over over2
  down Escape
  quitclean
}
# centred LINES: exactly one line "T NCC LEFT RIGHT" whose two gains are within 20%.
centred() {
  [ "$(echo "$1" | grep -c .)" = 1 ] &&
    set -- $1 &&
    within "$3" ">" 0.05 && within "$3" "<" "1.2 * $4" && within "$4" "<" "1.2 * $3"
}

# The screen at chosen frames, against the same game built to copy its whole
# buffer every frame (FULLCOPY): the game-over screen after the 72 frames of the
# hit_seed's game, the next game's end, and a new game's first frame drawn over the
# game-over lines (SPACE and then ESC held there: each pass of the loop draws a
# new game's first frame). Every pixel the same.
case_identity() {
  : "${FULLCOPY:?}"
  local build name
  for build in "$GAME" "$FULLCOPY"; do
    name=$([ "$build" = "$GAME" ] && echo game || echo whole)
    GAME=$build CFG="midi_card = 0" start $hit_seed
    go
    check "$name: the game ends with the game-over lines" shotuntil 8 "$name-over" gameover "$name-over"
    sleep 0.3
    shot "$name-still"
    check "$name: nothing moves on the game-over screen" same "$name-over" "$name-still"
    down space
    sleep 0.1
    up space
    sleep 0.25
    shot "$name-new"
    check "$name: SPACE starts a new game" scoreis "$work/$name-new.ppm" 0 1
    check "$name: the second game ends" shotuntil 8 "$name-over2" gameover "$name-over2"
    sleep 0.3
    down space Escape
    sleep 0.3
    shot "$name-first"
    check "$name: a new game's first frame, without the game-over lines" textoff "$name-first" "$gameoverx" "$gameovery" "$gameovertext"
    up space
    quitclean
  done
  local at
  for at in over over2 first; do
    echo "$at: $("$TOOL" differ "$work/game-$at.ppm" "$work/whole-$at.ppm") pixels differ"
    check "$at: the same screen as the whole copy" same "game-$at" "whole-$at"
  done
}

# ESC during play with a life left ends the program at once: no game-over lines.
case_esc() {
  start $still_seed
  go
  sleep 1
  shot play
  check "playing, with a life" scoreis "$work/play.ppm" 0 1
  down Escape
  local i lines=0
  for ((i = 0; i < 50; i++)); do
    shot after || break
    texton after "$gameoverx" "$gameovery" "$gameovertext" && lines=1
    sleep 0.02
  done
  check "no game-over lines after ESC" [ "$lines" = 0 ]
  quitclean
}

# Two balls meeting: boing, panned by where they met. Music is switched off
# through the library's configuration, so the capture holds the effects alone.
case_boing() {
  local side=$1 seed=$2
  CFG="midi_card = 0" start "$seed"
  go
  sleep 1.5
  down Escape
  quitclean
  local heard
  heard=$("$TOOL" sound "$XRUN_CAPTURE" "$DATA/boing.wav" | awk '$2 >= 0.8')
  echo "boing heard (seconds, match, left, right):"
  echo "${heard:-never}"
  check "boing is heard" [ -n "$heard" ]
  check "every boing panned $side" panned "$side" "$heard"
  check "no ouch" [ -z "$("$TOOL" sound "$XRUN_CAPTURE" "$DATA/ouch.wav" | awk '$2 >= 0.8')" ]
}
panned() {
  echo "$2" | awk -v side="$1" '
    side == "left"   && !($3 > 4 * $4) { bad = 1 }
    side == "right"  && !($4 > 4 * $3) { bad = 1 }
    side == "centre" && !($3 < 1.2 * $4 && $4 < 1.2 * $3) { bad = 1 }
    END { exit bad }'
}

# The song plays from the start of a game, when the game has a patch set for the
# library's synthesiser (a patches.cfg beside its data); without one it is silent
# by design, and this case is skipped.
case_music() {
  if [ ! -e "$DATA/patches.cfg" ]; then
    echo "skipped: $DATA has no patches.cfg, so the game plays no music"
    exit 77
  fi
  start $still_seed
  sleep 0.6   # the welcome box stays open a while: silence
  go
  sleep 3
  down Escape
  quitclean
  local begin
  begin=$(soundbegins)
  echo "sound begins at ${begin:-never} s"
  check "silence while the welcome box is open" within "${begin:-0}" ">=" 0.4
  check "then music, all through the game" music_from "${begin:-0}"
}
# soundbegins: the first 50 ms of the capture's first 1.5 s that are not silent.
soundbegins() {
  local t
  for t in $(seq 0 0.05 1.5); do
    echo "$t $("$TOOL" loudness "$XRUN_CAPTURE" "$t" "$(sum "$t" 0.05)")"
  done | awk '$2 > 0.01 { print $1; exit }'
}
music_from() {
  local t
  for t in 0 0.5 1 1.5 2; do
    t=$(sum "$1" "$t")
    within "$("$TOOL" loudness "$XRUN_CAPTURE" "$t" "$(sum "$t" 0.5)")" ">=" 0.01 || return 1
  done
}

# An asset file missing, or not what its name says: a box names the file and the
# folder, letter for letter (the folder's name has a space and letters outside
# ASCII), and then why a file that is there was refused; the program ends with
# status 1 before the welcome box, at once.
case_faults() {
  local how=$1 f dir said
  for f in $assets; do
    dir="$work/Ünïcode data-$f"
    mkdir -p "$dir"
    cp -r "$DATA"/. "$dir"
    said="Couldn't load $f from $dir"
    case $how in
      missing) rm "$dir/$f" ;;
      corrupt) echo "This is not what its name says." > "$dir/$f"
        case $f in
          *.bmp) said="$said: not a BMP file" ;;
          *.wav) said="$said: not a WAV file" ;;
          *.mid) said="$said: not a MIDI file" ;;
        esac ;;
    esac
    launch $still_seed "$dir"
    ended 5
    check "$how $f: status 1" [ "$status" = 1 ]
    check "$how $f: the box names it and its folder" grep -qxF "$said" "$XMESSAGE_LOG"
    check "$how $f: no welcome box" eval '! welcomed'
    check "$how $f: no signal caught" nosignal
    rm -rf "$dir"
  done
}

# The same box on a machine whose locale is not UTF-8 (LOCALE, C or POSIX), as
# the real xmessage shows it: it is handed the folder's name letter for letter,
# and draws it (read off the screen by tesseract, which reads Ü and ï as U and
# i). xmessage in such a locale would draw an empty box.
case_localebox() {
  local loc=$1 f=ball.bmp dir xid xpid text said
  # xmessage cuts off a line wider than its box, and a longer TMPDIR would
  # push the name's end there: the folder's name is as long whatever it is.
  outside=$(mktemp -d /tmp/box.XXXXXX)
  dir="$outside/Ünïcode data-$f"
  mkdir -p "$dir"
  cp -r "$DATA"/. "$dir"
  rm "$dir/$f"
  PATH=$(sed "s|[^:]*/tests/[^:]*/bin:||g" <<<"$PATH") LANG=$loc LC_ALL=$loc launch $still_seed "$dir"
  for _ in $(seq 100); do
    xid=$(xdotool search --class Xmessage 2>/dev/null | head -n1)
    [ -n "$xid" ] && break
    sleep 0.1
  done
  [ -n "$xid" ] || { cat "$work/out" "$work/err"; fail "no box on the screen"; }
  xpid=$(pgrep -x -P "$pid" xmessage | head -n1)
  text=$(tr '\0' '\n' <"/proc/$xpid/cmdline" | grep '^Couldn')
  check "the box is handed the folder's name ($text)" [ "$text" = "Couldn't load $f from $dir" ]
  sleep 0.5
  screenshot "$work/box.ppm" "$xid"
  said=$(screentext "$work/box.ppm" | head -n1)
  echo "the box reads: $said"
  # The scratch folder's random name may be misread, its slash with it.
  check "the box shows the folder's name" like "$said" "Couldn't load $f from /*Unicode data-$f"
  xdotool windowfocus --sync "$xid" key Return 2>/dev/null
  ended 5
  check "status 1" [ "$status" = 1 ]
  check "no signal caught" nosignal
}

# Ends asked from outside, during play (still_seed: a life left for 300 frames)
# and on the game-over screen (hit_seed), each against ESC at the same moment, measured
# beside: an end within BOUND ms, or no later than ESC's, counts as at once.
# sooner MS REF: the end came at once.
BOUND=500
sooner() { [ "$1" -le "$BOUND" ] || [ "$1" -le "$2" ]; }
# reach MOMENT: the game started (SEED for the moment) and played up to it.
reach() {
  if [ "$1" = over ]; then start $hit_seed; else start $still_seed; fi
  go
  if [ "$1" = over ]; then
    shotuntil 8 over gameover over || miss "the game-over screen did not show"
  else
    sleep 0.5
  fi
}
# escms MOMENT: ESC's end at that moment, in $escms (milliseconds).
escms() {
  reach "$1"
  local t0
  t0=$(date +%s%N)
  down Escape
  endms "$t0"
  # A window manager gives the window the focus, so the key is a real one: let
  # go of it, the window being gone.
  xdotool keyup Escape 2>/dev/null
  escms=$ms
  check "$1: ESC ends the game with status 0 in $ms ms" [ "$status" = 0 ]
}

# The window's close button, as the window manager (openbox) passes it on, during
# play and on the game-over screen: the game ends as by ESC, status 0, at once.
# Without a window manager no one passes the request on: the game plays on.
case_close() {
  start $still_seed
  go
  sleep 0.5
  closewindow "$wid"
  sleep 1
  shot nowm1
  sleep 0.2
  shot nowm2
  check "no window manager: the game plays on" eval 'running && ! same nowm1 nowm2'
  down Escape
  quitclean
  startwm || fail "no window manager"
  local moment t0 BOUND=1000
  for moment in play over; do
    escms "$moment"
    reach "$moment"
    t0=$(date +%s%N)
    closewindow "$wid" || miss "$moment: the window manager took no request"
    endms "$t0"
    echo "$moment: the close button's end in $ms ms, ESC's in $escms ms"
    check "$moment: the close button ends the game with status 0" [ "$status" = 0 ]
    check "$moment: at once (within $BOUND ms or ESC's)" sooner "$ms" "$escms"
    check "$moment: no signal was caught" nosignal
  done
  stopwm
}

# The signals that end a program: SIGTERM (a desktop's logout), SIGINT (a
# terminal's Ctrl+C) and SIGHUP (the terminal closing), each sent RUNS times at
# a random moment of play or of the game-over screen, with the handling a
# terminal's foreground job starts with (a script's background job ignores
# SIGINT). Every run ends through the game's own shutdown, and as the signal's
# default ends a program (status 128 + its number, never an abort or a core),
# at once. The sound goes into the file sink as a WAV file, whose header the
# device writes whole only as it is closed: so the case sees that the game's
# shutdown closed its sound, which a sound server cannot tell from a program
# killed outright. A SIGHUP ignored from the start (nohup) leaves the game be.
case_signal() {
  local sig=$1 runs=20 want run moment t0 ms statuses times unclosed=0 slow=0 signalled=0
  want=$((128 + $(kill -l "$sig")))
  filesink "$work/sound.wav" wav
  local SIGNALS=--default-signal=TERM,INT,HUP refplay refover
  escms play; refplay=$escms
  escms over; refover=$escms
  for ((run = 1; run <= runs; run++)); do
    moment=$([ $((run % 2)) = 1 ] && echo play || echo over)
    rm -f "$work/sound.wav"
    reach "$moment"
    # Anywhere in the next 1.5 s of play (the hero is safe for 4), or 0.5 s of
    # the game-over screen.
    sleep "$(awk -v r=$RANDOM -v m="$moment" 'BEGIN { printf "%.3f", r / 32768 * (m == "play" ? 1.5 : 0.5) }')"
    t0=$(date +%s%N)
    kill -"$sig" "$pid"
    endms "$t0"
    statuses+="$status "
    times+="$moment:$ms "
    soundclosed "$work/sound.wav" || unclosed=$((unclosed + 1))
    nosignal || signalled=$((signalled + 1))
    sooner "$ms" "$([ "$moment" = play ] && echo "$refplay" || echo "$refover")" || slow=$((slow + 1))
  done
  echo "SIG$sig: statuses $(tr ' ' '\n' <<<"$statuses" | grep . | sort | uniq -c | awk '{ printf "%s%s x%s", (NR > 1 ? ", " : ""), $2, $1 }')"
  echo "ends (moment:ms): $times"
  check "SIG$sig: all $runs runs end with status $want" [ "$(tr ' ' '\n' <<<"$statuses" | grep -c "^$want$")" = "$runs" ]
  check "SIG$sig: every run closed its sound ($unclosed did not)" [ "$unclosed" = 0 ]
  check "SIG$sig: the library's own handler never ran ($signalled times)" [ "$signalled" = 0 ]
  check "SIG$sig: every end at once, within $BOUND ms or ESC's ($slow later)" [ "$slow" = 0 ]
  if [ "$sig" = HUP ]; then
    SIGNALS=--ignore-signal=HUP reach play
    kill -HUP "$pid"
    sleep 0.5
    shot hup1
    sleep 0.2
    shot hup2
    check "SIGHUP ignored from the start: the game plays on" eval 'running && ! same hup1 hup2'
    down Escape
    quitclean
  fi
}

# SPACE held as the close button or SIGTERM asks the game to end, in play: it
# ends as it would without SPACE, and never starts another game (one started
# would see the quit asked at once, and start the next, for ever).
case_spacequit() {
  local how want t0
  startwm || fail "no window manager"
  for how in close TERM; do
    want=$([ "$how" = close ] && echo 0 || echo $((128 + $(kill -l TERM))))
    reach play
    down space
    sleep 0.2
    t0=$(date +%s%N)
    if [ "$how" = close ]; then
      closewindow "$wid" || miss "$how: the window manager took no request"
    else
      kill -TERM "$pid"
    fi
    endms "$t0"
    xdotool keyup space 2>/dev/null
    echo "$how with SPACE held: status $status in $ms ms"
    check "$how with SPACE held: the game ends with status $want, no other game started" [ "$status" = "$want" ]
  done
  stopwm
}

# A folder as deep as a player may make one (nested folders of 200 characters,
# to 3000 and 4080 in all, near the system's limit of 4096): the box for a
# missing file names the whole folder, and with every file there the song
# plays, its patch list found.
case_deepfolder() {
  local len dir begin
  [ -e "$GOBBLEDOT_DATA/patches.cfg" ] || { echo "skipped: no patches.cfg, so the game plays no music"; exit 77; }
  for len in 3000 4080; do
    dir=$work/deep
    while [ $((${#dir} + 201)) -le "$len" ]; do dir+=/$(printf 'folder %0193d' "${#dir}"); done
    dir+=/$(printf "%0$((len - ${#dir} - 1))d" 0)
    mkdir -p "$dir"
    cp -r "$GOBBLEDOT_DATA"/. "$dir"
    rm "$dir/ball.bmp"
    launch $still_seed "$dir"
    ended 5
    check "$len: a missing ball.bmp: status 1" [ "$status" = 1 ]
    check "$len: the box names the whole folder" grep -qxF "Couldn't load ball.bmp from $dir" "$XMESSAGE_LOG"
    cp "$GOBBLEDOT_DATA/ball.bmp" "$dir/"
    DATA=$dir start $still_seed
    go
    sleep 3
    down Escape
    quitclean
    begin=$(soundbegins)
    check "$len: with every file there the song plays (from ${begin:-never} s)" eval '[ -n "$begin" ] && music_from "$begin"'
    rm -rf "$work/deep"
  done
}

# The window names itself to the desktop: its class matches the desktop entry's
# StartupWMClass, the title is the library's own (the program's name), its
# icons are the hero's face, pixel for pixel and with the same see-through
# corners as the program's icon files, and it names its process and machine.
case_window() {
  start $still_seed
  local hints pix mask
  check "the class is gobbledot, Gobbledot" \
    [ "$(xprop -id "$wid" WM_CLASS)" = 'WM_CLASS(STRING) = "gobbledot", "Gobbledot"' ]
  check "the title is the program's name" \
    [ "$(xprop -id "$wid" WM_NAME)" = "WM_NAME(STRING) = \"$(basename "$GAME")\"" ]
  hints=$(xprop -id "$wid" WM_HINTS)
  pix=$(sed -n 's/.*bitmap id # to use for icon: //p' <<< "$hints")
  mask=$(sed -n 's/.*bitmap id # of mask for icon: //p' <<< "$hints")
  check "the window has an icon with a mask" eval '[ -n "$pix" ] && [ -n "$mask" ]'
  if [ -n "$pix" ] && [ -n "$mask" ] && "$XICON" "$pix" "$mask" "$work/icon.pam"; then
    local diffs
    diffs=$(compare -metric AE -channel RGBA "$here/../../data/gobbledot.ico[0]" "$work/icon.pam" null: 2>&1)
    check "the icon is the face of gobbledot.ico ($diffs pixels differ)" [ "$diffs" = 0 ]
    [ "$diffs" = 0 ] || convert "$work/icon.pam" "${E2E_KEEP:-$work}/icon.png" 2>/dev/null
  else
    miss "the icon could not be read"
  fi
  # Desktops that read only the EWMH icon get the same face at 32x32 and 16x16.
  # (-channel RGBA: else see-through black and opaque black count as one.)
  local n file
  for n in 32 16; do
    file=$([ $n = 32 ] && echo "gobbledot.ico[0]" || echo gobbledot-16.xpm)
    if "$XICON" -net "$wid" $n "$work/net$n.pam"; then
      diffs=$(compare -metric AE -channel RGBA "$here/../../data/$file" "$work/net$n.pam" null: 2>&1)
      check "_NET_WM_ICON ${n}x$n is the face of $file ($diffs pixels differ)" [ "$diffs" = 0 ]
    else
      miss "_NET_WM_ICON has no ${n}x$n icon"
    fi
  done
  check "_NET_WM_PID is the game's process" [ "$(xprop -id "$wid" _NET_WM_PID)" = "_NET_WM_PID(CARDINAL) = $pid" ]
  check "on this machine" [ "$(xprop -id "$wid" WM_CLIENT_MACHINE)" = "WM_CLIENT_MACHINE(STRING) = \"$(uname -n)\"" ]
  go
  down Escape
  quitclean
}

# No display: the library cannot start; the graphics failure text, status 1.
case_nodisplay() {
  NODISPLAY=1 launch $still_seed "$DATA"
  ended 5
  echo "said: $(cat "$work/out")"
  check "status 1" [ "$status" = 1 ]
  check "the graphics failure text" grep -q "^Couldn't set gfx mode: " "$work/out"
  check "no welcome text" eval '! welcomed "$work/out"'
  check "no signal caught" nosignal
}

outside=
trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null; [ -z "$outside" ] || rm -rf "$outside"' EXIT
case $case_ in
  identity) case_identity ;;
  startup) case_startup ;;
  window) case_window ;;
  keys) case_keys ;;
  hit) case_hit ;;
  esc) case_esc ;;
  boing-213) case_boing left $meet213_seed ;;
  boing-214) case_boing centre $meet214_seed ;;
  boing-425) case_boing centre $meet425_seed ;;
  boing-426) case_boing right $meet426_seed ;;
  music) case_music ;;
  missing) case_faults missing ;;
  corrupt) case_faults corrupt ;;
  localebox-C) case_localebox C ;;
  localebox-POSIX) case_localebox POSIX ;;
  nodisplay) case_nodisplay ;;
  close) case_close ;;
  signal-TERM) case_signal TERM ;;
  signal-INT) case_signal INT ;;
  signal-HUP) case_signal HUP ;;
  spacequit) case_spacequit ;;
  deepfolder) case_deepfolder ;;
  *) echo "unknown case $case_" >&2; exit 2 ;;
esac
finish
