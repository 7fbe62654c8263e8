#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in its data folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh" play
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$top/build" --target gobbledot -j"$(nproc)"
cd "$top/data"
exec "$top/build/gobbledot"
