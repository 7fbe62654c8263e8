#!/usr/bin/env bash
# aptlock.sh: tools/deps.sh waits while another apt-get holds the package
# lists, as a fresh machine's own daily update does just after it boots, and
# then does its work. With a HOME of its own, deps.sh has programs to unpack,
# so it updates the lists; nothing is installed.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/harness/lib.sh"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || { echo "skipped: holding apt's lock takes root or sudo"; exit 77; }
  sudo=(sudo -n)
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/aptlock.XXXXXX")
holder=
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$tmp"' EXIT

# The lists held as apt itself holds them (an fcntl lock), until killed.
"${sudo[@]}" python3 -c '
import fcntl, os, time
fd = os.open("/var/lib/apt/lists/lock", os.O_RDWR | os.O_CREAT, 0o640)
fcntl.lockf(fd, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(3600)' > "$tmp/holder" &
holder=$!
for _ in $(seq 600); do grep -q held "$tmp/holder" && break; sleep 0.1; done
grep -q held "$tmp/holder" || fail "the lists' lock was never taken"

mkdir "$tmp/home"
HOME=$tmp/home "$top/tools/deps.sh" test > "$tmp/deps.log" 2>&1 &
deps=$!
for _ in $(seq 600); do
  grep -q 'waiting for another apt-get' "$tmp/deps.log" && break
  kill -0 "$deps" 2>/dev/null || break
  sleep 0.1
done
check "deps.sh says it waits for the lists" grep -q 'waiting for another apt-get' "$tmp/deps.log"
check "and is waiting still" kill -0 "$deps"
kill "$holder"; wait "$holder" 2>/dev/null; holder=
wait "$deps"; rc=$?
sed 's/^/  deps.sh: /' "$tmp/deps.log"
check "once the lists are free, deps.sh does its work (status $rc)" [ "$rc" = 0 ]
check "and unpacks the synthesiser" test -x "$tmp/home/.cache/gobbledot/fluidsynth/fluidsynth"
finish
