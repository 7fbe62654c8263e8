#!/usr/bin/env bash
# launch.sh BUILD, under xrun: installs BUILD into a staged prefix (whose path
# has a space in it) and starts the game through its launcher from another
# folder, directly and through a symbolic link. Each run must open the game
# window with the welcome box and no other, quit with ESC with status 0, and
# leave the installed tree as it was.
set -euo pipefail
. "$(dirname "$0")/../harness/lib.sh"
build=$1
prefix="$XRUN_DIR/my games/usr"

cmake --install "$build" --prefix "$prefix" > "$XRUN_DIR/install.log" ||
  { cat "$XRUN_DIR/install.log" >&2; fail "cmake --install"; }
find "$prefix" -printf '%P %s\n' | sort > "$XRUN_DIR/before"

mkdir -p "$XRUN_DIR/elsewhere" "$XRUN_DIR/bin" "$XRUN_DIR/home"
ln -s "$prefix/games/gobbledot" "$XRUN_DIR/bin/gobbledot"
cd "$XRUN_DIR/elsewhere"
export HOME=$XRUN_DIR/home

for launcher in "$prefix/games/gobbledot" "$XRUN_DIR/bin/gobbledot"; do
  : > "$XMESSAGE_LOG"
  spawn "$XRUN_DIR/elsewhere" "$launcher"
  if ! wid=$(gamewindow "$pid"); then
    kill -9 "$pid" 2>/dev/null; cat "$XMESSAGE_LOG" "$XRUN_DIR/err" >&2
    fail "$launcher opened no window"
  fi
  status=0
  quitgame "$pid" "$wid" 20 || status=$?
  [ "$status" != 124 ] || fail "$launcher did not quit on ESC"
  [ "$status" = 0 ] || fail "$launcher ended with status $status"
  welcomed || fail "$launcher showed no welcome box"
  [ "$(grep -c '^--$' "$XMESSAGE_LOG")" = 1 ] || { cat "$XMESSAGE_LOG" >&2; fail "$launcher showed another box"; }
  echo "ok: $launcher"
done

find "$prefix" -printf '%P %s\n' | sort > "$XRUN_DIR/after"
diff -u "$XRUN_DIR/before" "$XRUN_DIR/after" || fail "the game changed its installed files"
finish
