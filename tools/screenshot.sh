#!/usr/bin/env bash
# screenshot.sh [OUT]: the picture of the game at the top of the README
# (screenshot.png beside it unless OUT is given), made again the same from the
# same commit: the real game in its window on a virtual display, seeded so that
# its first frame shows every sprite apart from the others.
#
# GAME and FIXEDTIME, when set, are the game and the time() preload to use;
# otherwise both are built in build-shot. Runs itself under tests/harness/xrun.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$top/screenshot.png}")

# The seed (the fixed time() of the run): the hero in the middle, four balls,
# the flower and a heart that the first frame rolled, none within 40 pixels of
# another, none under the score line or at an edge.
SEED=1767230585

if [ -z "${GAME:-}" ] || [ -z "${FIXEDTIME:-}" ]; then
  cmake -S "$top" -B "$top/build-shot" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
  cmake --build "$top/build-shot" --target gobbledot fixedtime -j"$(nproc)" >/dev/null
  export GAME=$top/build-shot/gobbledot FIXEDTIME=$top/build-shot/tests/harness/libfixedtime.so
fi
[ -n "${XRUN_DIR:-}" ] || exec "$top/tests/harness/xrun" "$0" "$out"
. "$top/tests/harness/lib.sh"

# The player's own allegro.cfg stays out of the picture: HOME is the run's own.
(cd "$top/data" && exec env HOME="$XRUN_DIR" LD_PRELOAD="$FIXEDTIME" GOBBLEDOT_TIME=$SEED "$GAME") \
  >"$XRUN_DIR/game.log" 2>&1 &
pid=$!
wid=$(gamewindow $pid) || { echo "screenshot: the game showed no window" >&2; cat "$XRUN_DIR/game.log" >&2; exit 1; }

# A window not yet mapped cannot be read: no picture, and the next try.
shot() { screenshot "$XRUN_DIR/shot.ppm" "$wid" &&
  convert "$XRUN_DIR/shot.ppm" -strip -define png:exclude-chunks=date,time "png:$1" 2>/dev/null; }
white() { convert "$1" -format '%[fx:mean]' info:; }

# Once play is on the screen, SPACE and then ESC are held: each pass of the
# game loop then starts a new game of the same seed and shows its first frame,
# so the window holds that frame for as long as they stay down. SPACE goes
# first, so that ESC is never seen alone (it would quit). The frame is taken
# once three pictures a fifth of a second apart are the same and mostly white:
# in play the balls move every frame.
held= still=0
for _ in $(seq 100); do
  kill -0 $pid 2>/dev/null || { echo "screenshot: the game ended" >&2; cat "$XRUN_DIR/game.log" >&2; exit 1; }
  if shot "$XRUN_DIR/a.png" && within "$(white "$XRUN_DIR/a.png")" ">" 0.5; then
    if [ -z "$held" ]; then
      xdotool keydown --window "$wid" space 2>/dev/null
      sleep 0.3
      xdotool keydown --window "$wid" Escape 2>/dev/null
      held=1
    elif [ "$(compare -metric AE "$XRUN_DIR/a.png" "$XRUN_DIR/b.png" null: 2>&1)" != 0 ]; then
      still=0
    elif [ $((++still)) = 2 ]; then
      mv "$XRUN_DIR/a.png" "$out"
      xdotool keyup --window "$wid" space 2>/dev/null
      quitgame $pid "$wid" >/dev/null || true  # the picture is taken: how the game ends is no matter here
      exit 0
    fi
    mv "$XRUN_DIR/a.png" "$XRUN_DIR/b.png"
  fi
  sleep 0.2
done
echo "screenshot: the window never held one frame" >&2
kill -9 $pid
exit 1
