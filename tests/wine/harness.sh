# Sourced by tests/wine/run: the Windows game under Wine, driven from outside,
# on the harness (tests/harness/lib.sh: launch, ended, check, the screen).
# Needs WORK (the run's scratch folder, also XRUN_DIR), DISPLAY and WINEPREFIX
# (set up by run).
# What Wine does differently from Windows is dealt with here, never in the game:
# - its menu builder would write the game's shortcut into the user's menus:
#   it is switched off, and HOME is the run's own;
# - the message boxes are real ones; their text is read from Wine's own trace
#   (the welcome box's also off the screen);
# - keys reach only the active window: a click on it first, then real key
#   presses (events sent to one window are ignored);
# - a screenshot of the window alone comes out black, and xwd reads a window
#   over another of the same program (the welcome box over the game) as the
#   black of the one beneath: the harness reads the root in one piece, as the
#   player sees it.
export WINEDEBUG=-all,trace+msgbox
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

. "$here/../harness/lib.sh"

# launch DIR [EXE ARGS...]: starts the game (or EXE) in DIR under Wine, in
# the background; its trace in $WORK/err.
launch() {
  local dir=$1
  shift
  [ $# -gt 0 ] || set -- ./gobbledot.exe
  spawn "$dir" wine "$@"
}

# The program's windows, each as "ID WIDTHxHEIGHT+X+Y".
windows() {
  local w g
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    g=$(geometry "$w")
    [ -n "$g" ] && echo "$w $g"
  done
}

# boxtext: the text of the last message box shown, from Wine's trace.
boxtext() {
  sed -n 's/^.*trace:msgbox:MSGBOX_OnInit L"\(.*\)"$/\1/p' "$WORK/err" | tail -n1
}

# waitbox SECONDS: waits for a message box; sets $box (its window) and $boxat
# (when it was found, in ns) or fails.
waitbox() {
  local i
  box=
  for ((i = 0; i < $1 * 10; i++)); do
    if [ -n "$(boxtext)" ]; then
      # The box is the program's window that is not the game's window.
      box=$(windows | awk -v g="${windoww}x$windowh+" 'index($2, g) != 1 {print $1}' | tail -n1)
      boxat=$(date +%s%N)
      [ -n "$box" ] && return 0
    fi
    [ -z "${detached:-}" ] && [ -s "$WORK/status" ] && return 1
    sleep 0.1
  done
  return 1
}
# OK on the box: under a window manager a click gives it the focus, then a real
# Return; without one the key is sent to it. (xdotool warns of the focus
# without a window manager: noise here.)
ok() {
  if [ -n "${WM:-}" ]; then
    xdotool mousemove --window "$box" 8 8 click 1 2>/dev/null
    sleep 0.2
    xdotool key Return 2>/dev/null
  else
    xdotool key --window "$box" Return 2>/dev/null
  fi
}

# gamewin SECONDS: waits for the game's window (windoww by windowh); sets $wid and $geom.
gamewin() {
  local i line
  for ((i = 0; i < $1 * 10; i++)); do
    line=$(windows | awk -v g="${windoww}x$windowh+" 'index($2, g) == 1' | head -n1)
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

# screen NAME GEOMETRY: that part of the screen, as $WORK/NAME.ppm.
screen() { screenshot "$WORK/$1.ppm" "$2"; }

# shot NAME: the game window's picture, as $WORK/NAME.ppm.
shot() { screen "$1" "$geom"; }

# closed SECONDS: the game's window is gone within SECONDS.
closed() {
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    [ -z "$(windows)" ] && return 0
    sleep 0.1
  done
  return 1
}

# exited SECONDS: no gobbledot.exe of this run's prefix runs any more (one
# started detached, whose status is not known here), within SECONDS.
exited() {
  local i p left
  for ((i = 0; i < $1 * 10; i++)); do
    left=
    for p in $(pgrep -f 'gobbledot\.exe'); do
      tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && left=1
    done
    [ -z "$left" ] && return 0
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

# pace: the frame rate of play, counted by the hero: held on its way across
# the field it moves 3 pixels a frame, so its way over a span of time counts
# the frames in it. Screenshots of its way, each with the moments it was taken
# between; the count runs until the hero reaches the far edge, or a ball
# throws it elsewhere. Sets $fps (empty when the way was too short to count).
# A game far too fast crosses the field in a few pictures, too few to count:
# the time from the key press to the first picture of the hero at the edge
# still bounds it from below. Sets $fpsmin (empty when the edge was not seen).
# Once a ball has ended the game, another is started first (ingame, in
# cases.sh). Its status is 2 when a ball ended the game before the way could
# be counted.
pace() {
  local x0 y0 key i t0 t1 d tkey
  activate
  shot pace0
  fps= fpsmin=
  ingame pace0 || return 1
  read -r x0 y0 <<< "$(hero pace0)"
  [ -n "$x0" ] || return 1
  key=Right
  [ "$x0" -gt 304 ] && key=Left
  activate
  tkey=$(date +%s.%N)
  xdotool keydown "$key"
  sleep 0.1
  : > "$WORK/pace.txt"
  for ((i = 1; i <= 30; i++)); do
    t0=$(date +%s.%N)
    shot "pace$i"
    t1=$(date +%s.%N)
    echo "$i $t0 $t1" >> "$WORK/pace.txt"
    sleep 0.02
  done
  xdotool keyup "$key"
  shot paceend
  while read -r i t0 t1; do
    echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", (a + b) / 2 }') $(hero "pace$i") $t1"
    rm "$WORK/pace$i.ppm"
  done < "$WORK/pace.txt" > "$WORK/pace.pts"
  # Least squares over the hero's way, from the first picture that shows it
  # moved (the key takes a moment to arrive) to the last before it reached the
  # edge or jumped.
  d=1
  [ "$key" = Left ] && d=-1
  fps=$(awk -v x0="$x0" -v y0="$y0" -v w="${geom%%x*}" -v d="$d" '
    BEGIN { n = 0 }
    n == 0 && $2 == x0 { next }
    NF < 4 || $3 != y0 || $2 <= 2 || $2 >= w - 40 { exit }
    n > 0 && (($2 - x[n - 1]) * d < 0 || ($2 - x[n - 1]) * d > 60) { exit }
    { t[n] = $1; x[n] = $2; n++ }
    END {
      if (n < 6 || t[n - 1] - t[0] < 0.6) exit
      for (i = 0; i < n; i++) { st += t[i]; sx += x[i] }
      mt = st / n; mx = sx / n
      for (i = 0; i < n; i++) { a += (t[i] - mt) * (x[i] - mx); b += (t[i] - mt) ^ 2 }
      v = a / b / 3; if (v < 0) v = -v
      printf "%.1f", v
    }' "$WORK/pace.pts")
  fpsmin=$(awk -v x0="$x0" -v y0="$y0" -v w="${geom%%x*}" -v tk="$tkey" '
    NF >= 4 && $3 == y0 && ($2 <= 2 || $2 >= w - 40) {
      d = $2 - x0; if (d < 0) d = -d
      if (d > 0) printf "%.1f", d / 3 / ($4 - tk)
      exit
    }' "$WORK/pace.pts")
  echo "game $games: frame rate ${fps:-not counted}${fpsmin:+, at least $fpsmin by the way to the edge} from $x0,$y0: hero at$(awk 'NF >= 3 { printf " %s,%s", $2, $3 }' "$WORK/pace.pts" | cut -c1-200)"
  [ -n "$fps$fpsmin" ] && return 0
  over paceend && return 2
  return 1
}
