# Sourced by every test script that drives the real game from outside: one
# function for each job, below. The scratch folder is $XRUN_DIR (xrun makes
# one, tests/wine/run too); server.sh beside it has the desktop sound
# servers and their recorder.
harness=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$harness/facts.sh"
# The game's own facts, from the one place the game writes them (the block of
# src/gobbledot.h that begins with its window): windoww, windowh, welcometext,
# gameovertext, gameoverx, gameovery, choicetext, choicex, choicey. A number
# may be reckoned from those before it; a text's \n is a new line.
gamefacts() {
  local name value
  while read -r name value; do
    case $value in
      \"*) printf -v "$name" '%b' "${value:1:${#value}-2}" ;;
      *) printf -v "$name" '%d' "$((value))" ;;
    esac
  done < <(awk '/^const int16_t windoww /, /^\/\/ ---/' "$harness/../../src/gobbledot.h" |
    sed -n 's/^const [a-z0-9_]* \([a-z]*\)\(\[\]\)\{0,1\} = \(.*\);.*/\1 \3/p')
}
gamefacts
# The nine files the game loads, from the one list of them.
assets=$(grep -v '^#' "$harness/../../data/assets" | tr '\n' ' ')
assets=${assets% }

# ---------------------------------------------------------------------------
# A display and a sound card of the test's own
# ---------------------------------------------------------------------------
# startdisplay: Xvfb at 1024x768x24, its number as DISPLAY, its pid in
# $display_pid, its log in $XRUN_DIR/xvfb.log. -noreset: with no client left
# (a probe like xdotool that came and went) the server would reset itself and
# refuse a program connecting at that moment.
startdisplay() {
  local fd=$XRUN_DIR/displayfd _
  exec 3>"$fd"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -auth /dev/null >"$XRUN_DIR/xvfb.log" 2>&1 &
  display_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$fd" ] && break
    sleep 0.05
  done
  if [ ! -s "$fd" ]; then
    echo "Xvfb did not start" >&2
    cat "$XRUN_DIR/xvfb.log" >&2
    kill "$display_pid" 2>/dev/null
    return 1
  fi
  export DISPLAY=":$(head -n1 "$fd")"
}
stopdisplay() {
  [ -n "${display_pid:-}" ] || return 0
  kill "$display_pid" 2>/dev/null
  wait "$display_pid" 2>/dev/null
  display_pid=
}

# filesink FILE [FORMAT]: ALSA's default device writes 44100 Hz stereo S16_LE
# into FILE, raw or (FORMAT wav) as a WAV file, whose header the device
# fills in only as it is closed (soundclosed). The plug converts the
# library's unsigned samples. Over the null slave it takes sound faster than
# real time unless realtimecfg is in force.
# No player has it: it stands in for a sound card where a case reads the exact
# samples the game mixed, or needs no sound at all, without a server's timing
# in the way. What a player hears, dropouts and delays, is tested through real
# PulseAudio and PipeWire servers in real time (server.sh, tests/sound/).
filesink() {
  cat > "$XRUN_DIR/asound.conf" <<CONF
pcm.!default {
    type plug
    slave { pcm "capfile"; format S16_LE }
}
pcm.capfile {
    type file
    slave.pcm { type null }
    file "$1"
    format "${2:-raw}"
}
CONF
  export ALSA_CONFIG_PATH=$XRUN_DIR/asound.conf XRUN_CAPTURE=$1
  # The game's own driver takes a desktop's sound server before ALSA: none is
  # reachable here, as on a machine without one (server.sh unsets these).
  export PULSE_SERVER=unix:$XRUN_DIR/no-server PIPEWIRE_REMOTE=$XRUN_DIR/no-server
}

# soundclosed FILE: the sound device that filesink FILE wav made was closed:
# its header gives the length of the sound that follows it (a program killed
# with the device open leaves 0 there).
soundclosed() {
  local size data
  size=$(stat -c %s "$1" 2>/dev/null) || return 1
  data=$(od -An -tu4 -j40 -N4 "$1" | tr -d ' ')
  [ "$size" -gt 44 ] && [ "$data" = $((size - 44)) ]
}

# realtimecfg HOME [LINES...]: the player's allegro.cfg in HOME, with the
# fragment size that keeps the file sink in real time, then LINES (more of
# [sound]). The game's own sound settings must leave it in force.
realtimecfg() {
  local home=$1
  shift
  mkdir -p "$home"
  printf '[sound]\nalsa_fragsize = %s\n' "$alsa_fragsize" > "$home/allegro.cfg"
  [ $# = 0 ] || printf '%s\n' "$@" >> "$home/allegro.cfg"
}

# stubboxes LOG: message boxes go to the stub xmessage (bin/xmessage), which
# logs each box to LOG and answers OK as a player clicking it would; a real box
# would wait for a click for ever. $XMESSAGE_HOOK, when set, is run by bash with
# the box's arguments before the answer.
stubboxes() {
  export XMESSAGE_LOG=$1
  case ":$PATH:" in *":$harness/bin:"*) ;; *) PATH=$harness/bin:$PATH ;; esac
}

# silentdata DIR [FROM]: a copy of the game's files from FROM ($GOBBLEDOT_DATA)
# without the patch list, so the song is silent (copies, not links: a case may
# spoil them).
silentdata() {
  local f
  mkdir -p "$1"
  for f in $assets; do cp "${2:-$GOBBLEDOT_DATA}/$f" "$1/"; done
}

# startwm: a window manager (openbox) on the display, as on a player's
# desktop, once it answers requests as a long-running one does; its pid in
# $wm_pid, its log in $XRUN_DIR/openbox.log. stopwm stops it.
#   Openbox names itself on the root before it has read what came meanwhile,
# and now and then it then sleeps on requests it has already taken in: a window
# mapped at that moment stays unmapped until something else reaches openbox
# (the game's start-up waits for its window, for ever). So it is asked to show
# the desktop and then not to, each asked again until the root says so: its
# answer wakes it, and it reads all that was waiting with it.
startwm() {
  openbox >"$XRUN_DIR/openbox.log" 2>&1 &
  wm_pid=$!
  wmanswers on 10 && wmanswers off 5 && return 0
  echo "openbox did not start" >&2
  cat "$XRUN_DIR/openbox.log" >&2
  return 1
}
# wmanswers on|off SECONDS: asks the window manager to show the desktop or not,
# every 0.25 s, until the root says it does (up to SECONDS).
wmanswers() {
  local want=0 i
  [ "$1" = on ] && want=1
  for ((i = 0; i < $2 * 20; i++)); do
    kill -0 "$wm_pid" 2>/dev/null || return 1
    ((i % 5)) || wmctrl -k "$1" 2>/dev/null
    [ "$(xprop -root -notype _NET_SHOWING_DESKTOP 2>/dev/null)" = "_NET_SHOWING_DESKTOP = $want" ] && return 0
    sleep 0.05
  done
  return 1
}
stopwm() {
  [ -n "${wm_pid:-}" ] || return 0
  kill "$wm_pid" 2>/dev/null
  wait "$wm_pid" 2>/dev/null
  wm_pid=
}

# closewindow WINDOW: asks the window manager to close the window, as a click
# on its title bar's close button does (the window manager then sends it
# WM_DELETE_WINDOW). Without a window manager nothing hears the request.
closewindow() { wmctrl -i -c "$1" 2>/dev/null; }

# ---------------------------------------------------------------------------
# The game
# ---------------------------------------------------------------------------
# spawn DIR COMMAND...: starts COMMAND in DIR in the background, its output in
# $XRUN_DIR/out and err; sets $pid. ended reads its status.
spawn() {
  local dir=$1
  shift
  rm -f "$XRUN_DIR/status" "$XRUN_DIR/pid"
  (
    cd "$dir" || exit
    "$@" >"$XRUN_DIR/out" 2>"$XRUN_DIR/err" &
    echo $! > "$XRUN_DIR/pid"
    wait $!
    echo $? > "$XRUN_DIR/status"
  ) &
  while [ ! -s "$XRUN_DIR/pid" ]; do sleep 0.01; done
  pid=$(cat "$XRUN_DIR/pid")
}

# welcomed [FILE]: the game's welcome box was shown: its words are in FILE
# (the stub's log, $XMESSAGE_LOG, by default).
welcomed() { grep -qF "${welcometext##*$'\n'}" "${1:-$XMESSAGE_LOG}" 2>/dev/null; }

# running: what spawn started has not ended.
running() { [ ! -s "$XRUN_DIR/status" ] && kill -0 "$pid" 2>/dev/null; }

# ended SECONDS: waits for what spawn started to end; sets $status, or
# "none" when it is still running after SECONDS (it is then killed).
ended() {
  local i
  for ((i = 0; i < $1 * 20; i++)); do
    [ -s "$XRUN_DIR/status" ] && break
    sleep 0.05
  done
  if [ -s "$XRUN_DIR/status" ]; then
    status=$(cat "$XRUN_DIR/status")
  else
    status=none
    kill -KILL "$pid" 2>/dev/null
  fi
}

# endms SINCE [SECONDS]: waits (SECONDS, 5 by default, at most from SINCE) for
# what spawn started to end; sets $status as ended does, and $ms: the
# milliseconds from SINCE (a time in ns, date +%s%N) to the end, as seen by
# polling every 10 ms (bash's own clock: no process started to read it).
endms() {
  local since=$(($1 / 1000)) now
  while [ ! -s "$XRUN_DIR/status" ]; do
    now=${EPOCHREALTIME//[.,]/}
    [ "$now" -lt $((since + ${2:-5} * 1000000)) ] || break
    sleep 0.01
  done
  now=${EPOCHREALTIME//[.,]/}
  ms=$(((now - since) / 1000))
  ended 0
}

# gamewindow PID [SECONDS]: prints the game's window once it has one. Fails when
# the game ends first, or when no window shows within SECONDS (default 20).
gamewindow() {
  local pid=$1 wid _
  for _ in $(seq $((${2:-20} * 10))); do
    wid=$(xdotool search --class gobbledot 2>/dev/null | head -n1)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# quitgame PID WID [SECONDS]: holds ESC down until the game is gone, then
# returns its exit status. A key pressed while the window is still being set up
# can be lost, so ESC is pressed again until the game answers. A game still
# running after SECONDS (default 10) is killed, and the status is 124.
quitgame() {
  local pid=$1 wid=$2 _
  for _ in $(seq $((${3:-10} * 5))); do
    kill -0 "$pid" 2>/dev/null || break
    xdotool keydown --window "$wid" Escape 2>/dev/null
    sleep 0.2
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    wait "$pid" 2>/dev/null
    return 124
  fi
  # A game that spawn started is not this shell's child: its status is in
  # the file spawn writes.
  if [ "$pid" = "$(cat "$XRUN_DIR/pid" 2>/dev/null)" ]; then
    ended 5
    [ "$status" != none ] || return 124
    return "$status"
  fi
  wait "$pid"
}

# ---------------------------------------------------------------------------
# Findings
# ---------------------------------------------------------------------------
# miss WHAT: a finding; the case goes on. check WHAT COMMAND...: "ok: WHAT"
# when COMMAND holds, else a finding, and then its status is 1 (so that
# `check ... || onmiss` can show what may tell why). COMMAND is one command:
# a list of them goes in one function, or in eval '...'. fail WHAT: a finding
# that ends the case.
# finish: the case's report, "$case_name: passed" or FAILED, and its status;
# a function onfail, when the script has one, shows what may tell why.
failed=0
miss() { echo "FAIL${case_name:+ ($case_name)}: $*"; failed=1; }
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else miss "$what"; return 1; fi
}
fail() {
  miss "$@"
  finish
}
finish() {
  if [ "$failed" != 0 ] && declare -F onfail >/dev/null; then onfail; fi
  [ -z "${case_name:-}" ] || echo "$case_name: $([ "$failed" = 0 ] && echo passed || echo FAILED)"
  exit "$failed"
}

# within A OP B: the numbers stand so (OP one of < <= > >= == !=); each side a
# decimal or a sum or product of them ("$V * 1.08"). An empty side fails.
within() {
  [ -n "$1" ] && [ -n "$3" ] || return 1
  awk "BEGIN { exit !(($1) $2 ($3)) }" </dev/null
}

# ---------------------------------------------------------------------------
# The screen
# ---------------------------------------------------------------------------
# geometry WINDOW: where the window stands on the screen, WxH+X+Y; nothing
# when it is gone.
geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
    END { if (w) print w "x" h "+" x "+" y }'
}

# screenshot FILE [WINDOW|WxH+X+Y]: that part of the screen (the whole of it by
# default) as a PPM picture, read from the root in one piece as the player
# sees it. xwd would read a window over another of the same program (Wine's
# message box over the game) as the black of the one beneath. Fails when the
# window is gone.
screenshot() {
  local crop=${2:-}
  case $crop in
    '' | *x*+*+*) ;;
    *) crop=$(geometry "$crop"); [ -n "$crop" ] || return 1 ;;
  esac
  import -window root ${crop:+-crop "$crop" +repage} -depth 8 "ppm:$1" 2>/dev/null
}

# screentext IMAGE [PSM [OPTION...]]: the picture's text as tesseract reads it
# in page mode PSM (6, one block), three times larger, in grey, after
# ImageMagick's OPTIONs.
screentext() {
  local image=$1 psm=${2:-6}
  shift $(($# < 2 ? $# : 2))
  convert "$image" "$@" -resize 300% -colorspace gray png:- | tesseract --psm "$psm" - - 2>/dev/null
}

# textat PICTURE X Y TEXT MOST: TEXT in the library's font stands at X,Y of
# the game's window (PICTURE, a PPM of it): every pixel of its glyphs is
# black, and at most the share MOST of the rest of its box. Needs $TOOL
# (e2etool). scoreis PICTURE SCORE LIVES: the score line at the top left
# says so, and nothing else stands in its box.
textat() {
  local r
  r=$("$TOOL" text "$1" "$2" "$3" "$4") || return 1
  set -- $r "$5"
  within "$2" ">=" 0.99 && within "$4" "<=" "$5"
}
scoreis() { textat "$1" 0 0 "Score: $2    Lives: $3" 0.01; }
