# Sourced by tests/wine/run: the Windows game under Wine, driven from outside.
# Needs WORK (the run's scratch folder), DISPLAY and WINEPREFIX (set up by run).
# What Wine does differently from Windows is dealt with here, never in the game:
# - its DirectDraw retrace wait returns at once, so the game would run at
#   hundreds of frames a second: an allegro.cfg beside the exe picks the
#   library's GDI driver, which keeps to about 71;
# - the message boxes are real ones; their text is read from Wine's own trace;
# - keys reach only the active window: a click on it first, then real key
#   presses (events sent to one window are ignored);
# - a screenshot of the window alone comes out black: the root is shot instead.
export WINEDEBUG=-all,trace+msgbox
export WINEDLLOVERRIDES="mscoree,mshtml="

fail() { echo "FAIL: $*"; failed=1; }
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# launch DIR [EXE ARGS...]: starts the game (or EXE) in DIR, in the background.
launch() {
  local dir=$1
  shift
  [ $# -gt 0 ] || set -- ./gobbledot.exe
  rm -f "$WORK/status" "$WORK/pid" "$WORK/err"
  (
    cd "$dir" || exit
    wine "$@" 2>"$WORK/err" >/dev/null &
    echo $! > "$WORK/pid"
    wait $!
    echo $? > "$WORK/status"
  ) &
  while [ ! -s "$WORK/pid" ]; do sleep 0.01; done
  pid=$(cat "$WORK/pid")
}

# ended SECONDS: waits for the program to end; sets $status (or "none").
ended() {
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    [ -s "$WORK/status" ] && break
    sleep 0.1
  done
  if [ -s "$WORK/status" ]; then status=$(cat "$WORK/status"); else status=none; fi
}

# The program's windows, each as "ID WIDTHxHEIGHT+X+Y".
windows() {
  local w g
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    g=$(xwininfo -id "$w" 2>/dev/null | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
      /Width:/{w=$NF} /Height:/{h=$NF} END{if (w) print w "x" h "+" x "+" y}')
    [ -n "$g" ] && echo "$w $g"
  done
}

# boxtext: the text of the last message box shown, from Wine's trace.
boxtext() {
  sed -n 's/^.*trace:msgbox:MSGBOX_OnInit L"\(.*\)"$/\1/p' "$WORK/err" | tail -n1
}

# waitbox SECONDS: waits for a message box; sets $box (its window) or fails.
waitbox() {
  local i
  box=
  for ((i = 0; i < $1 * 10; i++)); do
    if [ -n "$(boxtext)" ]; then
      # The box is the program's window that is not the 640x480 game.
      box=$(windows | awk '$2 !~ /^640x480\+/ {print $1}' | tail -n1)
      [ -n "$box" ] && return 0
    fi
    [ -z "${detached:-}" ] && [ -s "$WORK/status" ] && return 1
    sleep 0.1
  done
  return 1
}
# (xdotool warns of the focus without a window manager: noise here.)
ok() { xdotool key --window "$box" Return 2>/dev/null; }

# gamewin SECONDS: waits for the 640x480 game window; sets $wid and $geom.
gamewin() {
  local i line
  for ((i = 0; i < $1 * 10; i++)); do
    line=$(windows | awk '$2 ~ /^640x480\+/' | head -n1)
    if [ -n "$line" ]; then
      wid=${line%% *}
      geom=${line#* }
      return 0
    fi
    [ -z "${detached:-}" ] && [ -s "$WORK/status" ] && return 1
    sleep 0.1
  done
  return 1
}

# activate: a click on the game window makes it the active one.
activate() {
  xdotool mousemove --window "$wid" 320 240 click 1 2>/dev/null
  sleep 0.3
}

# shot NAME: the game window's picture, as $WORK/NAME.png.
shot() { xwd -root -silent | convert xwd:- -crop "$geom" +repage "$WORK/$1.png"; }

# closed SECONDS: the game's window is gone within SECONDS.
closed() {
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    [ -z "$(windows)" ] && return 0
    sleep 0.1
  done
  return 1
}

# quit: holds ESC until the game ends; the status must be 0.
quit() {
  local i
  activate
  xdotool keydown Escape
  ended 20
  xdotool keyup Escape
  check "ESC ends the game with status 0" [ "$status" = 0 ]
}
