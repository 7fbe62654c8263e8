#!/usr/bin/env bash
# The web page's benchmarks: the sizes of its files, plain and gzipped, then
# bench/web.js in chromium. bench/web.sh [ROUNDS] [PAGE FOLDER]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
page=${2:-$top/build-web/game/page}
for f in index.html game.js game.wasm game.data; do
  printf '%-11s %8d bytes, %8d gzipped\n' "$f" "$(wc -c < "$page/$f")" "$(gzip -9 -c "$page/$f" | wc -c)"
done
(cd "$top/tests/web" && [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node "$top/bench/web.js" "${1:-5}" "$page"
