#!/usr/bin/env bash
# The web page's benchmarks: the sizes of its files, plain and gzipped, then
# bench/web.js: in chromium a first visit on a mobile line (both profiles,
# served plainly and gzipped) and play; in chromium and Firefox ESR, the OK
# to the first sound, with a PulseAudio server of the run's own.
#   bench/web.sh [ROUNDS] [PAGE FOLDER] [load|play|sound]   (one of them only)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
page=${2:-$top/build-web/game/page}
total=0 packed=0
for f in $(cd "$page" && find . -type f | sed 's|^\./||' | sort); do
  n=$(wc -c < "$page/$f") z=$(gzip -9 -c "$page/$f" | wc -c)
  printf '%-16s %8d bytes, %8d gzipped\n' "$f" "$n" "$z"
  total=$((total + n)) packed=$((packed + z))
done
printf '%-16s %8d bytes, %8d gzipped\n' all "$total" "$packed"
(cd "$top/tests/web" && [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error >/dev/null)
what=${3:-}
[ "$what" = sound ] || node "$top/bench/web.js" "${1:-5}" "$page" "$what"
if [ -z "$what" ] || [ "$what" = sound ]; then
  . "$top/tests/harness/server.sh"
  dir=$(mktemp -d)
  startserver pulse "$dir"
  for browser in chromium firefox; do
    GOBBLEDOT_BROWSER=$browser node "$top/bench/web.js" "${1:-5}" "$page" sound
  done
  stopserver
  rm -rf "$dir"
fi
