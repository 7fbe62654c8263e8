#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in the build's data
# folder: the nine files and patches.cfg, the list of freepats instruments the
# song is played with.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh" play
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$top/build" --target gobbledot gobbledot_data -j"$(nproc)"
cd "$top/build/data"
exec "$top/build/gobbledot"
