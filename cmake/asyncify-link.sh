#!/bin/sh
# The game's link for a web page, run as given (CMake's RULE_LAUNCH_LINK), and
# failed when Asyncify's list names a function the wasm does not have: the
# optimiser only warns of it ("Asyncify onlylist contained a non-existing
# function name" or "a non-matching pattern"), and such a name is one that
# nobody can check by reading. The output is removed, so the next build links
# again.
log=$(mktemp)
"$@" >"$log" 2>&1
status=$?
cat "$log" >&2
if grep -q 'Asyncify onlylist contained a non-' "$log"; then
  echo 'error: the Asyncify list (cmake/web.cmake) names a function the wasm does not have' >&2
  status=1
fi
rm -f "$log"
if [ "$status" != 0 ]; then
  out=
  while [ $# -gt 0 ]; do
    if [ "$1" = -o ]; then out=$2; fi
    shift
  done
  [ -z "$out" ] || rm -f "$out" "${out%.js}.wasm"
fi
exit "$status"
