#!/usr/bin/env bash
# bench/latency.sh [ROUNDS] [PRESSES]: from an arrow key pressed to the hero's
# first moved pixels on the screen, for the real game on a virtual display
# (tests/harness/xrun), PRESSES presses (default 150) at random phases of the
# vblank in each of ROUNDS rounds (default 3), measured by bench/keylatency.cpp
# (an XTEST key client and an XDamage watcher). GOBBLEDOT_BEFORE names another
# build of the game to measure beside this one, the order alternating from round
# to round. Prints, per game, min / median / p90 / max over every press, and the
# spread of the rounds' medians. Environment: bench/lib.sh.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

if [ "${1:-}" = --rounds ]; then
  rounds=$2 presses=$3
  for round in $(seq "$rounds"); do
    inturn "$round" "${games[@]}"
    for w in "${order[@]}"; do
      playgame "${w#*:}"
      sleep 0.5
      "$build/bench/gobbledot_keylatency" "$presses" | sed "s/^/$round ${w%%:*} /"
      quitgame "$pid" "$wid" || true
    done
  done
  exit 0
fi

rounds=${1:-3} presses=${2:-150}
benchbuild gobbledot_keylatency
echo "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); now: $game${before:+; before: $before}"
echo "$rounds rounds of $presses presses each; key down to the hero's first moved pixels, ms"
out=$("$xrun" "$0" --rounds "$rounds" "$presses" 2>/dev/null)
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$out" | awk '
  function sortv(v, c,   i, j, t) { for (i = 2; i <= c; i++) for (j = i; j > 1 && v[j-1] > v[j]; j--) { t = v[j]; v[j] = v[j-1]; v[j-1] = t } }
  function q(v, c, p) { return v[int(p * (c - 1) + 0.5) + 1] }
  $3 == "missed" { missed[$2]++; next }
  $3 == "lost" { lost[$2]++; next }
  { n[$2]++; all[$2, n[$2]] = $3; k = $2 " " $1; rn[k]++; r[k, rn[k]] = $3
    if (!($2 in seen)) { seen[$2] = 1; names[++m] = $2 }; if (!($1 in rs)) { rs[$1] = 1; rounds[++nr] = $1 } }
  END {
    printf "%-8s %6s %7s %7s %7s %7s %7s   %s\n", "game", "presses", "min", "median", "p90", "max", "missed", "round medians"
    for (i = 1; i <= m; i++) { g = names[i]; c = n[g]; delete v
      for (j = 1; j <= c; j++) v[j] = all[g, j]
      sortv(v, c)
      meds = ""
      for (t = 1; t <= nr; t++) { k = g " " rounds[t]; delete w; for (j = 1; j <= rn[k]; j++) w[j] = r[k, j]
        sortv(w, rn[k]); meds = meds sprintf(" %.1f", rn[k] ? q(w, rn[k], 0.5) : 0) }
      printf "%-8s %6d %7.1f %7.1f %7.1f %7.1f %7d  %s%s\n", g, c, v[1], q(v, c, 0.5), q(v, c, 0.9), v[c], missed[g] + 0, meds,
        lost[g] ? sprintf(" (hero lost in %d rounds)", lost[g]) : "" } }'
echo "targets (now): median at most 9 ms, p90 at most 16 ms, max at most 25 ms"
