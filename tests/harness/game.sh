# Sourced by the scripts that drive the real game from outside, under xrun.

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
  wait "$pid"
}
