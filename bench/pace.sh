#!/usr/bin/env bash
# bench/pace.sh [ROUNDS] [SECS]: the real game's pace against the display's own
# vblanks for its window, as e2etool pace counts them from outside (X Present
# and XDamage): frames a second, frames never shown (a second frame landed in
# one vblank interval) and vblanks with no new frame, per SECS (default 10) of
# play, in ROUNDS rounds (default 3), on Xvfb (tests/harness/xrun) and on
# weston's headless Xwayland. GOBBLEDOT_BEFORE names another build of the game
# to measure beside this one, the order alternating from round to round.
# Environment: bench/lib.sh.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

# On the display given: prints "SERVER ROUND WHO vblanks V frames F unseen U idle I".
if [ "${1:-}" = --rounds ]; then
  server=$2 rounds=$3 secs=$4
  for round in $(seq "$rounds"); do
    inturn "$round" "${games[@]}"
    for w in "${order[@]}"; do
      playgame "${w#*:}"
      sleep 1
      echo "$server $round ${w%%:*} $("$tool" pace "$win" "$secs")"
      quitgame "$pid" "$wid" >/dev/null || true
    done
  done
  exit 0
fi

rounds=${1:-3} secs=${2:-10}
benchbuild e2etool
echo "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); now: $game${before:+; before: $before}"
echo "$rounds rounds of $secs s of play on each server"
out=$("$xrun" "$0" --rounds xvfb "$rounds" "$secs" 2>/dev/null)

# weston's headless backend with Xwayland, in a runtime folder of its own,
# which is also the rounds' scratch folder; the welcome box answered by the
# harness's stub.
run=$(mktemp -d)
chmod 700 "$run"
XDG_RUNTIME_DIR=$run weston --backend=headless-backend.so --xwayland --socket=bench-pace \
  --idle-time=0 >"$run/weston.log" 2>&1 &
weston=$!
for _ in $(seq 100); do
  grep -q "xserver listening on display" "$run/weston.log" && break
  sleep 0.05
done
display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$run/weston.log" | head -n1)
if [ -n "$display" ]; then
  out+=$'\n'$(export DISPLAY=$display XRUN_DIR=$run; stubboxes "$run/xmessage.log"
                "$0" --rounds weston "$rounds" "$secs" 2>/dev/null)
else
  echo "weston did not start its Xwayland:" >&2; cat "$run/weston.log" >&2
fi
kill "$weston" 2>/dev/null; wait "$weston" 2>/dev/null || true
rm -rf "$run"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "$out" | awk -v secs="$secs" '
  function spread(a, k,   i, j, c, v, t) {
    c = n[k]; for (i = 1; i <= c; i++) v[i] = a[k, i]
    for (i = 2; i <= c; i++) for (j = i; j > 1 && v[j-1] > v[j]; j--) { t = v[j]; v[j] = v[j-1]; v[j-1] = t }
    return sprintf("%6.1f %6.1f %6.1f", v[1], (c % 2 ? v[(c+1)/2] : (v[c/2] + v[c/2+1]) / 2), v[c]) }
  NF == 11 { k = $1 " " $3; i = ++n[k]; if (i == 1) order[++m] = k
    vps[k, i] = $5 / secs; fps[k, i] = $7 / secs; un[k, i] = $9 * 10 / secs; id[k, i] = $11 * 10 / secs }
  END {
    print "min / median / max over the rounds"
    printf "%-15s %-22s %-22s %-22s %-22s\n", "server game", "frames/s", "vblanks/s", "never shown /10 s", "no new frame /10 s"
    for (o = 1; o <= m; o++) { k = order[o]
      printf "%-15s %-22s %-22s %-22s %-22s\n", k, spread(fps, k), spread(vps, k), spread(un, k), spread(id, k) } }'
