#!/usr/bin/env bash
# sourcefetch.sh: two fetches of the library's source side by side, as two
# builds at once on one machine make them, both get it. The second starts while
# the first is updating apt with the source entry it wrote (where the machine
# has a source entry of its own, none is written, and there is nothing to test).
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/harness/lib.sh"
if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
  echo "skipped: the entry is written as root"; exit 77
fi
if grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || grep -qs '^deb-src' /etc/apt/sources.list; then
  echo "skipped: apt has a source entry of its own"; exit 77
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/sourcefetch.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
entry=/etc/apt/sources.list.d/gobbledot-src.sources

"$top/tools/allegro-source.sh" "$tmp/first" > "$tmp/first.out" 2> "$tmp/first.err" &
first=$!
for _ in $(seq 1000); do [ -e "$entry" ] && break; sleep 0.01; done
check "the first fetch writes its entry" test -e "$entry"
"$top/tools/allegro-source.sh" "$tmp/second" > "$tmp/second.out" 2> "$tmp/second.err"
second=$?
wait "$first"; first=$?
for run in first second; do
  sed "s/^/  $run: /" "$tmp/$run.err"
  rc=${!run}
  check "the $run fetch unpacks the source (status $rc)" test -f "$tmp/$run/allegro-4.4.3.1/.unpacked"
done
check "and the entry is gone again" test ! -e "$entry"
finish
