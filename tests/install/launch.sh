#!/usr/bin/env bash
# launch.sh BUILD, under xrun: installs BUILD into a staged prefix (whose path
# has a space in it) and starts the game through its launcher from another
# folder, directly and through a symbolic link. Each run must open the game
# window with the welcome box and no other, quit with ESC with status 0, and
# leave the installed tree as it was.
set -euo pipefail
build=$1
prefix="$XRUN_DIR/my games/usr"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$XRUN_DIR/install.log" ||
  { cat "$XRUN_DIR/install.log" >&2; fail "cmake --install"; }
find "$prefix" -printf '%P %s\n' | sort > "$XRUN_DIR/before"

mkdir -p "$XRUN_DIR/elsewhere" "$XRUN_DIR/bin" "$XRUN_DIR/home"
ln -s "$prefix/games/gobbledot" "$XRUN_DIR/bin/gobbledot"
cd "$XRUN_DIR/elsewhere"
export HOME=$XRUN_DIR/home

for launcher in "$prefix/games/gobbledot" "$XRUN_DIR/bin/gobbledot"; do
  : > "$XMESSAGE_LOG"
  "$launcher" 2> "$XRUN_DIR/stderr" &
  game=$!
  wid=$(timeout 20 xdotool search --sync --class allegro | head -n1) || true
  if [ -z "$wid" ]; then
    kill "$game" 2>/dev/null; cat "$XMESSAGE_LOG" "$XRUN_DIR/stderr" >&2
    fail "$launcher opened no window"
  fi
  # A key pressed while the window is still being set up can be lost: keep
  # holding ESC down until the game is gone.
  for _ in $(seq 100); do
    kill -0 "$game" 2>/dev/null || break
    xdotool keydown --window "$wid" Escape 2>/dev/null
    sleep 0.2
  done
  kill -0 "$game" 2>/dev/null && { kill -9 "$game"; fail "$launcher did not quit on ESC"; }
  status=0
  wait "$game" || status=$?
  [ "$status" = 0 ] || fail "$launcher ended with status $status"
  grep -q 'Click OK to start!' "$XMESSAGE_LOG" || fail "$launcher showed no welcome box"
  [ "$(grep -c '^--$' "$XMESSAGE_LOG")" = 1 ] || { cat "$XMESSAGE_LOG" >&2; fail "$launcher showed another box"; }
  echo "ok: $launcher"
done

find "$prefix" -printf '%P %s\n' | sort > "$XRUN_DIR/after"
diff -u "$XRUN_DIR/before" "$XRUN_DIR/after" || fail "the game changed its installed files"
