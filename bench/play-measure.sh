#!/usr/bin/env bash
# bench/play-measure.sh [RUNS]: the real game against the library's own floor,
# all on one virtual display with one captured sound card (tests/harness/xrun),
# in RUNS rounds (default 3). Each round runs, in an order that alternates from
# round to round:
#   - floor: the library's sleeping floor (bench/floor.cpp: a window with
#     keyboard, timer and sound, then rest() only);
#   - song: the song floor, the same window playing the song;
#   - display: the display floor, the song and, at every retrace (the game's
#     own wait), seven 34x34 boxes and the score line copied and flushed,
#     nothing composed;
#   - play: SECS seconds of play with no key held and the song playing through
#     the captured card, with a seed under which no ball reaches the hero for
#     well over that time;
#   - over: SECS seconds on the game-over screen, with a seed under which a ball
#     reaches the hero in the first frames;
# play and over for the build's game ("now") and, when GOBBLEDOT_BEFORE names
# another build of the game, for that one too ("before"). Per scene it reports
# the spread (min / median / max) of the game's and the X server's CPU use over
# SECS (share of one core), each and summed, as ratios to the same round's
# floor (play to the display floor, the game-over screen to the song floor,
# the floors to the sleeping one); the frame rate (bench/framecount.cpp counts
# the frames from inside the game) against the display's vblanks for the
# game's window (e2etool msc, from outside); the peak resident memory (VmHWM); and the time from launch to the welcome box.
# Then, on the same display, the delay from a frame's copy to its pixels on the
# X server (bench/delivery.cpp).
# The seeds are checked first by replaying those games with the game's own code
# (gobbledot_seeds). Environment: bench/lib.sh, and SECS (default 10).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
secs=${SECS:-10}
framecount=$build/bench/libframecount.so
quick=$quick_seed

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
counts() { od -An -t d8 -N16 "$1" 2>/dev/null || echo "0 0"; }

# One scene, on the display xrun gave us: prints
# "startup_ms game_% x_% frames_per_s vblanks_per_s hwm_kB".
scene() {
  local prog=$1 scene=$2 seed=${3:-} start boxed=0 wid win g0 x0 t0 g1 x1 t1 f0 r0 f1 r1 hwm
  local frames=$XRUN_DIR/frames
  : > "$XMESSAGE_LOG"
  rm -f "$frames"
  start=$(date +%s.%N)
  if [ "$scene" = floor ]; then
    spawn "$XRUN_DIR" env HOME="$XRUN_DIR/home" "$prog"
  elif [ "$scene" = song ] || [ "$scene" = display ]; then
    spawn "$data" env HOME="$XRUN_DIR/home" "$prog" "$scene"
  else
    spawn "$data" env HOME="$XRUN_DIR/home" LD_PRELOAD="$fixedtime:$framecount" GOBBLEDOT_TIME="$seed" \
      GOBBLEDOT_FRAMES="$frames" "$prog"
    until [ -s "$XMESSAGE_LOG" ]; do sleep 0.005; done
    boxed=$(stat -c %.9Y "$XMESSAGE_LOG")
  fi
  # The floor's window has the library's class, the game's its own.
  wid=$(xdotool search --sync --class 'gobbledot|allegro' | head -n1)
  win=$(xwininfo -children -id "$wid" | awk '/^ +0x/ { print $1; exit }')
  sleep "$([ "$scene" = over ] && echo 2 || echo 1)"  # settled; the game over shown
  read -r f0 _ <<< "$(counts "$frames")"
  r0=$("$tool" msc "$win")
  g0=$(ticks "$pid") x0=$(ticks "$xvfb") t0=$(date +%s.%N)
  sleep "$secs"
  g1=$(ticks "$pid") x1=$(ticks "$xvfb") t1=$(date +%s.%N)
  r1=$("$tool" msc "$win")
  read -r f1 _ <<< "$(counts "$frames")"
  hwm=$(awk '/^VmHWM:/{print $2}' "/proc/$pid/status")
  xdotool keydown --window "$wid" Escape
  ended 10
  awk -v s="$start" -v b="$boxed" -v g="$((g1 - g0))" -v x="$((x1 - x0))" -v f="$((f1 - f0))" \
      -v r="$((r1 - r0))" -v t="$(awk -v a="$t0" -v b="$t1" 'BEGIN{print b - a}')" \
      -v hz="$(getconf CLK_TCK)" -v m="$hwm" \
      'BEGIN{printf "%.1f %.2f %.2f %.2f %.2f %d\n", b ? (b - s) * 1000 : 0, g / hz / t * 100,
             x / hz / t * 100, f / t, r / t, m}'
}

# Every round, on one display: prints "ROUND WHO SCENE figures...", then the
# delivery delays.
if [ "${1:-}" = --rounds ]; then
  runs=$2
  xvfb=$(pgrep -P "$PPID" -x Xvfb)
  realtimecfg "$XRUN_DIR/home"
  jobs=("floor:floor:$build/bench/gobbledot_floor" "floor:song:$build/bench/gobbledot_floor"
        "floor:display:$build/bench/gobbledot_floor")
  for w in "${games[@]}"; do jobs+=("${w%%:*}:play:${w#*:}" "${w%%:*}:over:${w#*:}"); done
  for round in $(seq "$runs"); do
    inturn "$round" "${jobs[@]}"
    for job in "${order[@]}"; do
      IFS=: read -r name sc prog <<< "$job"
      seed=$([ "$sc" = play ] && echo "$quiet_seed" || echo "$quick")
      echo "$round $name $sc $(scene "$prog" "$sc" "$seed")"
    done
  done
  echo "delivery"
  (cd "$data" && "$build/bench/gobbledot_delivery" 2>/dev/null)
  exit 0
fi

runs=${1:-3}
benchbuild gobbledot_seeds gobbledot_floor framecount gobbledot_delivery e2etool

# The seeds still do what they are chosen for under the current rules.
check=$(cd "$data" && "$xrun" "$build/bench/gobbledot_seeds" "$quiet_seed" "$quiet_seed" 1500 2>/dev/null
        cd "$data" && "$xrun" "$build/bench/gobbledot_seeds" "$quick" "$quick" 1500 2>/dev/null)
echo "$check" | awk -v q="$quiet_seed" -v k="$quick" '
  $1 == q { ok += ($2 == "none") } $1 == k { ok += ($2 != "none" && $2 <= 10 && $3 == 0) }
  END { exit ok == 2 ? 0 : 1 }' || {
  echo "play-measure: the seeds no longer fit the rules; pick others with gobbledot_seeds:" >&2
  echo "$check" >&2; exit 1; }

echo "$(nproc) cores; now: $game${before:+; before: $before}; ${secs} s per scene, $runs rounds, one display;"
echo "min / median / max over the rounds; ratios to the same round's floor"
out=$("$xrun" "$0" --rounds "$runs" 2>/dev/null)
echo "$out" | awk '
  $1 == "delivery" { d = 1; next }
  d { delivery[++nd] = $0; next }
  { k = $2 " " $3; r = $1; n[k]++; i = n[k]
    start[k, i] = $4; game[k, i] = $5; x[k, i] = $6; fps[k, i] = $7; rps[k, i] = $8; hwm[k, i] = $9
    if ($2 == "floor") { fg[$3, r] = $5; fx[$3, r] = $6 }
    round[k, i] = r; if (!(k in seen)) { seen[k] = 1; order[++m] = k } }
  function spread(a, k, f,   i, j, c, v, t) {
    c = n[k]; for (i = 1; i <= c; i++) v[i] = a[k, i]
    for (i = 2; i <= c; i++) for (j = i; j > 1 && v[j-1] > v[j]; j--) { t = v[j]; v[j] = v[j-1]; v[j-1] = t }
    return sprintf(f " / " f " / " f, v[1], (c % 2 ? v[(c+1)/2] : (v[c/2] + v[c/2+1]) / 2), v[c])
  }
  END {
    for (o = 1; o <= m; o++) { k = order[o]
      split(k, p, " "); f = p[2] == "play" ? "display" : p[2] == "over" ? "song" : "floor"
      for (i = 1; i <= n[k]; i++) { r = round[k, i]
        sum[k, i] = game[k, i] + x[k, i]
        rg[k, i] = game[k, i] / fg[f, r]; rx[k, i] = x[k, i] / fx[f, r]
        rs[k, i] = sum[k, i] / (fg[f, r] + fx[f, r])
        dev[k, i] = rps[k, i] ? (fps[k, i] / rps[k, i] - 1) * 100 : 0 } }
    for (o = 1; o <= m; o++) { k = order[o]; split(k, p, " ")
      f = p[2] == "play" ? "display" : p[2] == "over" ? "song" : "floor"
      printf "\n%s %s (ratios to the %s floor)\n", p[1], p[2], f == "floor" ? "sleeping" : f
      printf "  game CPU (%% of a core):      %s   x floor: %s\n", spread(game, k, "%.2f"), spread(rg, k, "%.2f")
      printf "  X server CPU (%% of a core):  %s   x floor: %s\n", spread(x, k, "%.2f"), spread(rx, k, "%.2f")
      printf "  game + X (%% of a core):      %s   x floor: %s\n", spread(sum, k, "%.2f"), spread(rs, k, "%.2f")
      if (p[2] == "play") {
        printf "  frames/s:                    %s\n", spread(fps, k, "%.2f")
        printf "  vblanks/s (the display):     %s\n", spread(rps, k, "%.2f")
        printf "  frames against vblanks (%%):  %s\n", spread(dev, k, "%+.2f") }
      printf "  peak RSS (kB):               %s\n", spread(hwm, k, "%d")
      if (p[1] != "floor")
        printf "  launch to welcome box (ms):  %s\n", spread(start, k, "%.1f") }
    print "\ndelay from a frame'\''s copy to its pixels on the X server:"
    for (i = 1; i <= nd; i++) print "  " delivery[i] }'
echo
echo "targets (now): play, game + X at most 1.05 x the display floor; game over at most 1.05 x"
echo "the song floor; frames within 0.5% of the display's vblanks; peak RSS under 16 MB (16384 kB);"
echo "delivery no slower than before"
