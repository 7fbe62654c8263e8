#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs every test.
# Each test starts and stops its own virtual display (tests/harness/xrun), so no
# display and no sound card are needed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/deps.sh" test
jobs=$(nproc)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$top/build" -j"$jobs"
ctest --test-dir "$top/build" --output-on-failure -j"$jobs" --timeout 300
