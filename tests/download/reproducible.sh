#!/usr/bin/env bash
# reproducible.sh: builds the Windows game twice, from two copies of this source
# tree in folders of different names and depths, and checks that the program,
# the ZIP and the installer come out the same to the bit. Both builds link the
# library tools/windows.sh already built in build-win/allegro: it builds the
# same in any folder, so building it twice more would only cost time.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
lib=$top/build-win/allegro
. "$top/tests/harness/lib.sh"
[ -f "$lib/.built" ] || { echo "no library in $lib: run tools/windows.sh first" >&2; exit 1; }
# The copies are no git checkouts: they take the date from here, as tools/windows.sh does.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
tmp=$(mktemp -d "${TMPDIR:-/tmp}/reproducible.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

files="gobbledot.exe gobbledot-1.0-win64.zip gobbledot-1.0-win64.exe"
for tree in one/gobbledot two/a/longer/path/src; do
  mkdir -p "$tmp/$tree" "$tmp/$tree-build"
  git -C "$top" ls-files -co --exclude-standard -z |
    while IFS= read -r -d '' f; do if [ -e "$top/$f" ]; then printf '%s\0' "$f"; fi; done |
    tar -C "$top" -cf - --null -T - | tar -C "$tmp/$tree" -m -xf -
  ln -s "$lib" "$tmp/$tree-build/allegro"
  "$tmp/$tree/tools/windows.sh" "$tmp/$tree-build" > "$tmp/build.log" 2>&1 ||
    { tail -n 30 "$tmp/build.log" >&2; fail "the build in $tree"; }
  (cd "$tmp/$tree-build/game" && sha256sum $files) > "$tmp/${tree%%/*}.sha256"
done

sed 's/^/  /' "$tmp/one.sha256"
if ! cmp -s "$tmp/one.sha256" "$tmp/two.sha256"; then
  diff "$tmp/one.sha256" "$tmp/two.sha256" >&2 || true
  for f in $files; do
    cmp "$tmp/one/gobbledot-build/game/$f" "$tmp/two/a/longer/path/src-build/game/$f" >&2 || true
  done
  fail "two builds of one commit differ"
fi
echo "ok: two builds in two folders give the same program, ZIP and installer"
