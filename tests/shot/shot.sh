#!/usr/bin/env bash
# Under tests/harness/xrun: runs tools/screenshot.sh twice as a developer runs
# it and reads the picture with e2etool. Needs GAME, FIXEDTIME and TOOL (as the
# end-to-end cases have them); SHOT_KEEP, when set, is where a failed run leaves
# its pictures.
set -uo pipefail
: "${GAME:?}" "${FIXEDTIME:?}" "${TOOL:?}" "${XRUN_DIR:?run me under xrun}"
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/harness/lib.sh"
data=$top/data
work=$XRUN_DIR
case_name="shot readme"
onfail() {
  [ -n "${SHOT_KEEP:-}" ] || return 0
  mkdir -p "$SHOT_KEEP"
  cp "$work"/*.png "$SHOT_KEEP/" 2>/dev/null
  echo "pictures kept in $SHOT_KEEP"
}

for run in first again; do
  "$top/tools/screenshot.sh" "$work/$run.png" || fail "tools/screenshot.sh failed"
done
# e2etool reads PPM pictures of 8 bits a channel.
convert "$work/first.png" -depth 8 "ppm:$work/first.ppm"
convert "$top/screenshot.png" -depth 8 "ppm:$work/readme.ppm"
cp "$top/screenshot.png" "$work/readme.png"

# count BMP: how many places the sprite shows whole.
count() { "$TOOL" find "$work/first.ppm" "$data/$1" | awk '$3 >= 0.99' | wc -l; }

check "a second run gives the same bytes" cmp -s "$work/first.png" "$work/again.png"
check "the background is white" within "$("$TOOL" white "$work/first.ppm")" ">=" 0.9
check "the score line says Score: 0    Lives: 1, and nothing else stands in it" scoreis "$work/first.ppm" 0 1
check "the hero stands whole at 320,240" within "$("$TOOL" sprite "$work/first.ppm" "$data/gobbledot.bmp" 320 240)" ">=" 0.99
check "four balls show whole" [ "$(count ball.bmp)" = 4 ]
check "the flower shows whole" [ "$(count flower.bmp)" = 1 ]
check "the heart shows whole" [ "$(count heart.bmp)" = 1 ]
# Pixels, not bytes: another ImageMagick may write the same picture otherwise.
differ=$("$TOOL" differ "$work/first.ppm" "$work/readme.ppm")
check "screenshot.png beside the README is this picture (tools/screenshot.sh makes it again)" [ "$differ" = 0 ]
finish
