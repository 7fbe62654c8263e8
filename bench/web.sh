#!/usr/bin/env bash
# The web page's benchmarks: the sizes of its files, plain and gzipped, then
# bench/web.js in chromium: a first visit on a mobile line (both profiles,
# served plainly and gzipped), then play.
#   bench/web.sh [ROUNDS] [PAGE FOLDER] [load|play]   (load or play: only that)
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
node "$top/bench/web.js" "${1:-5}" "$page" "${3:-}"
