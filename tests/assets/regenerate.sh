#!/usr/bin/env bash
# regenerate.sh: tools/make-assets writes, into a fresh folder, exactly the
# files that are committed in data/.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tests/harness/lib.sh"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/assets.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
"$top/tools/make-assets" "$tmp"
status=0
for name in $assets gobbledot.ico gobbledot.xpm gobbledot-16.xpm; do
  [ -f "$tmp/$name" ] || { echo "the generator did not write $name" >&2; status=1; continue; }
  cmp "$tmp/$name" "$top/data/$name" || { echo "data/$name differs from a fresh run" >&2; status=1; }
done
exit $status
