# Sourced by tests/wine/run: the cases, one function each. GAME is the unpacked
# ZIP, INSTALLER the installer. Windows' rand() is not glibc's, so no case
# expects a sprite at a place the Linux game would put it.

# The welcome text as Wine's trace of the box writes it: each new line as \n.
WELCOME=${welcometext//$'\n'/\\n}

# start: the game from the ZIP, up to its welcome box and the window behind it.
start() {
  launch "$GAME"
  if ! waitbox 30 || ! gamewin 5; then
    miss "the game showed no window and welcome box"
    grep -v '^ALSA lib' "$WORK/err" | head -n 20
    finish
  fi
}

# play: OK on the welcome box, then the first frame is drawn: the first game.
play() {
  ok
  sleep 1
  activate
  sleep 1
  games=1 gamesec=$(date +%s)
}

# count SHOT R,G,B [CROP]: how many pixels of the shot have that colour.
count() {
  convert "$WORK/$1.ppm" ${3:+-crop "$3" +repage} -format %c histogram:info: |
    awk -v c="($2)" '$2 == c { n = $1 + 0 } END { print n + 0 }'
}

between() { [ "$1" -gt "$2" ] && [ "$1" -lt "$3" ]; }
# rightwards X0 Y0 X1 Y1: three frames' way or more to the right, none up or down.
rightwards() { [ -n "$1" ] && [ -n "$3" ] && [ $(($3 - $1)) -ge 9 ] && [ "$4" = "$2" ]; }

# hero SHOT: "X Y" of the hero's top left, found by its brown (only the hero has it).
hero() {
  [ "$(count "$1" 113,56,0)" -gt 0 ] || return 0
  convert "$WORK/$1.ppm" -fill white +opaque 'rgb(113,56,0)' -trim -format '%X %Y' info: 2>/dev/null |
    tr -d '+'
}

# The window's icon as Wine hands it to X: the 32x32 one must be the program's
# icon "A", pixel for pixel (transparent ones as black).
iconmatches() {
  xprop -id "$wid" -notype -f _NET_WM_ICON 32c ' $0+\n' _NET_WM_ICON | tr -d ',' |
    awk '{ for (i = 2; i <= NF; i++) v[n++] = $i }
      END { for (i = 0; i + 1 < n; i += 2 + v[i] * v[i + 1]) if (v[i] == 32 && v[i + 1] == 32) break
        if (i + 1 >= n) exit 1
        print "P3 32 32 255"
        for (p = 0; p < 1024; p++) { c = v[i + 2 + p]; a = int(c / 16777216)
          if (a < 128) print "0 0 0"; else print int(c / 65536) % 256, int(c / 256) % 256, c % 256 } }' \
      > "$WORK/icon.ppm" || return 1
  [ "$(compare -metric AE "$WORK/icon.ppm" \
    \( "$harness/../../data/gobbledot.ico[0]" -background black -alpha remove \) null: 2>&1)" = 0 ]
}

# boxshown: the box as it stands on the screen (what a player sees) says the
# welcome text, as tesseract reads it: not a black field, nor the game window
# over it. Sets $boxsaid.
boxshown() {
  local g
  boxsaid=
  g=$(windows | awk -v b="$box" '$1 == b { print $2 }')
  [ -n "$g" ] || return 1
  screen box "$g"
  boxsaid=$(screentext "$WORK/box.ppm" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
  [ "$boxsaid" = "$(printf '%s' "$WELCOME" | sed 's/\\n/ /g' | tr -s ' ' | sed 's/^ //; s/ $//')" ]
}

# boxread: the box can be read on the screen within 2 s of its opening.
boxread() {
  local read=1
  until boxshown; do
    [ $(($(date +%s%N) - boxat)) -lt 2000000000 ] || { read=0; break; }
    sleep 0.1
  done
  check "the welcome box is read on the screen within 2 s (${boxsaid:-nothing read})" [ "$read" = 1 ]
}

case_welcome() {
  start
  check "the welcome box says the welcome text" [ "$(boxtext)" = "$WELCOME" ]
  boxread
  check "the window keeps the library's title, the program's name" \
    [ "$(xdotool getwindowname "$wid")" = gobbledot ]
  check "the window shows the hero's face as its icon" iconmatches
  play
  quit
}

case_firstframe() {
  start
  play
  shot first
  # (When a ball has already ended the game, another game's first frame.)
  ingame first
  local white black
  white=$(count first 255,255,255)
  black=$(count first 0,0,0 200x9+0+0)
  check "the field is white ($white of 307200 pixels)" [ "$white" -gt 290000 ]
  check "the score line is written at the top left ($black black pixels)" \
    between "$black" 60 600
  check "the hero is drawn" [ -n "$(hero first)" ]
  quit
}

case_arrow() {
  start
  play
  shot before
  local x0= y0= x1= y1= i
  # A try that ends on the game-over lines was a ball's: it is made again in
  # another game.
  while ingame before; do
    read -r x0 y0 <<< "$(hero before)"
    # Held until the hero has gone some way (the pace is the machine's, not the
    # test's); the first picture that shows it counts, before a ball can throw
    # the hero somewhere else.
    xdotool keydown Right
    for ((i = 0; i < 20; i++)); do
      sleep 0.1
      shot after
      read -r x1 y1 <<< "$(hero after)"
      rightwards "$x0" "$y0" "$x1" "$y1" && break
    done
    xdotool keyup Right
    echo "game $games: hero at $x0,$y0, then at $x1,$y1"
    { rightwards "$x0" "$y0" "$x1" "$y1" || ! over after; } && break
    mv "$WORK/after.ppm" "$WORK/before.ppm"
  done
  check "the held right arrow moves the hero right, and only right (game $games)" \
    rightwards "$x0" "$y0" "$x1" "$y1"
  quit
}

# over SHOT: the game-over lines stand in the shot: black in their two boxes,
# 8 pixels a letter (their glyphs have 250 and 770 black pixels; a sprite
# crossing a box has far fewer than that in eight rows).
over() {
  within "$(count "$1" 0,0,0 "$((${#gameovertext} * 8))x8+$gameoverx+$gameovery")" ">=" 200 &&
    within "$(count "$1" 0,0,0 "$((${#choicetext} * 8))x8+$choicex+$choicey")" ">=" 600
}

# The seed is the clock's second, so under Wine the balls start anywhere, and
# one may take the hero's only life while a case walks it. Such a case starts
# another game, with SPACE as a player does, $maxgames games at most: beside
# the CPU hog a ball ended about every other game. $games is the game in play,
# begun within the second $gamesec.
maxgames=5
# ingame SHOT: the game in SHOT is on; when its game-over lines stand there,
# another game is started (newgame SHOT).
ingame() { ! over "$1" || newgame "$1"; }
# newgame SHOT: SPACE held, as a player holds it until the game answers, until
# a new shot SHOT shows the game-over lines gone (within 5 s). Not before the
# next second: a game begun in the same second as the last would play that one
# again, its balls taking the hero where they took it.
newgame() {
  local i
  [ "$games" -lt "$maxgames" ] || { echo "a ball ended game $games as well"; return 1; }
  while [ "$(date +%s)" -le "$gamesec" ]; do sleep 0.05; done
  activate
  xdotool keydown space
  for ((i = 0; i < 50; i++)); do
    shot "$1"
    over "$1" || break
    sleep 0.1
  done
  xdotool keyup space
  gamesec=$(date +%s)
  over "$1" && { echo "SPACE began no other game within 5 s"; return 1; }
  games=$((games + 1))
  echo "a ball ended the game: game $games begun"
}

# The still game-over screen waits for a key rather than spinning: over 3 s
# there the game may take a quarter of the CPU that a busy loop beside it
# gets over the same seconds, in clock ticks (it took 6%; a screen that tests
# its keys without a wait took 107%).
case_overwaits() {
  start
  play
  local i keys=(Right Down Left Up) spin g0 s0 g1 s1
  # Round and round the field until a ball takes the only life.
  for ((i = 0; i < 120; i++)); do
    xdotool keydown "${keys[i / 4 % 4]}"
    sleep 0.25
    xdotool keyup "${keys[i / 4 % 4]}"
    shot now
    over now && break
  done
  over now || fail "no game over in 30 s"
  sleep 1
  bash -c 'while :; do :; done' &
  spin=$!
  read -r g0 s0 <<< "$(ticks "$pid" "$spin")"
  sleep 3
  read -r g1 s1 <<< "$(ticks "$pid" "$spin")"
  kill "$spin"
  check "the game-over screen waits: the game's CPU $((g1 - g0)), at most a quarter of a busy loop's $((s1 - s0))" \
    within "$((g1 - g0))" "<=" "$((s1 - s0)) / 4"
  quit
}
# ticks PID...: the CPU time each has taken so far, in clock ticks.
ticks() {
  local p
  for p; do awk '{ printf "%d ", $14 + $15 }' "/proc/$p/stat"; done
}

# wtrace TEXT: TEXT as Wine's trace writes it: a backslash as two, a letter
# beyond ASCII as \ and its four hex digits of UTF-16.
wtrace() {
  printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -v -tu2 | tr -s ' ' '\n' |
    awk 'NF { if ($1 == 92) printf "\\\\"; else if ($1 < 128) printf "%c", $1; else printf "\\%04x", $1 }'
}

# One sample (loaded before the window opens) and one sprite (after), in a
# folder whose name has spaces and letters beyond ASCII.
case_missing() {
  local file dir="$WORK/Ünïcode short"
  for file in ouch.wav heart.bmp; do
    rm -rf "$dir"
    cp -r "$GAME" "$dir"
    rm "$dir/$file"
    launch "$dir"
    if ! waitbox 30; then miss "no message box for a missing $file"; continue; fi
    # Wine's trace writes a new line as \n.
    check "a missing $file is named with the folder: $(boxtext)" \
      [ "$(boxtext)" = "$(wtrace "Couldn't load $file from $(winepath -w "$dir")")\\n" ]
    ok
    ended 20
    check "a missing $file ends the game with status 1" [ "$status" = 1 ]
  done
}

# The sound a player hears: the game's digital sound through Wine's PulseAudio
# driver and its song through a synthesiser, both into one PulseAudio server of
# the case's own, in real time. Wine has no MIDI device here (no ALSA
# sequencer), so the case gives it one: winemidipipe.drv (midipipe.c), Wine's
# PulseAudio driver with a MIDI out device that writes the song's bytes into a
# pipe read by fluidsynth, a General MIDI synthesiser like the one Windows has.
# The server's output and the game's own stream (its effects alone) are
# recorded side by side; heard.py tells the song from the effects by the
# moments the game's stream is silent.
SOUNDFONT=/usr/share/sounds/sf2/TimGM6mb.sf2
soundfigures() {
  figures=$(python3 "$here/heard.py" "$WORK/mix.raw" "$WORK/mix.times" \
    "$WORK/game.raw" "$WORK/game.times" "$(cat "$WORK/ok.ns")" "$(cat "$WORK/idle.ns")")
  local f
  for f in $figures; do printf -v "sound_${f%%=*}" %s "${f#*=}"; done
}
soundoff() {
  wine reg delete 'HKCU\Software\Wine\Drivers' /v Audio /f >/dev/null 2>&1
  rm -f "$WINEPREFIX/drive_c/windows/system32/winemidipipe.drv"
  stopserver
}
case_sound() {
  source "$here/../harness/server.sh"
  [ -f "$SOUNDFONT" ] || fail "no SoundFont at $SOUNDFONT (tools/deps.sh test)"
  [ -x "$FLUIDSYNTH" ] || fail "no synthesiser at $FLUIDSYNTH (tools/deps.sh test)"
  startserver pulse "$WORK/snd" || fail "no sound server"
  trap soundoff EXIT
  mkfifo "$WORK/midi.fifo" "$WORK/shell.fifo"
  # Held open here: the synthesiser's open does not wait for the game's, and it
  # never reads the pipe's end when the game closes its MIDI device.
  exec 4<>"$WORK/midi.fifo"
  export MIDIPIPE="Z:$WORK/midi.fifo"
  # Its shell reads a pipe that never ends, so that it stays.
  "$FLUIDSYNTH" -q -a pulseaudio -m oss -o midi.oss.device="$WORK/midi.fifo" -r 44100 -g 0.5 -z 2048 \
    "$SOUNDFONT" 0<>"$WORK/shell.fifo" >"$WORK/fluidsynth.log" 2>&1 &
  rec_pids+=($!)
  cp "$WORK/winemidipipe.drv" "$WINEPREFIX/drive_c/windows/system32/"
  wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d midipipe /f >/dev/null 2>&1
  record "$WORK/mix.raw" "$WORK/mix.times"
  start
  local game
  game=$(pactl list sink-inputs | awk '/^Sink Input #/ { i = substr($3, 2) }
    /application.name = / && !/FluidSynth/ { print i }' | tail -n1)
  [ -n "$game" ] || { pactl list sink-inputs; fail "the game's sound did not reach the server"; }
  record "$WORK/game.raw" "$WORK/game.times" nullsink --monitor-stream="$game"
  sleep 0.5
  "$STAMP" now > "$WORK/ok.ns"
  play
  # The library plays the song only while the window is the active one: from
  # here on. Idle, the hero not moved: until an effect was heard and two
  # seconds without one, or thirty seconds.
  "$STAMP" now > "$WORK/idle.ns"
  local i
  for ((i = 0; i < 60; i++)); do
    sleep 0.5
    soundfigures
    within "$sound_effects_rms" ">" 0.005 && within "$sound_idle" ">=" 8 && break
  done
  echo "heard: $figures"
  quit
  check "nothing is heard while the welcome box is up (RMS $sound_box_rms)" \
    within "$sound_box_rms" "<" 0.0005
  check "the game's effects are heard (RMS $sound_effects_rms)" \
    within "$sound_effects_rms" ">" 0.005
  check "the song is heard while idle between the effects ($sound_song of $sound_idle quarter seconds, RMS $sound_song_rms)" \
    eval 'within "$sound_idle" ">=" 8 && within "$sound_song" ">=" "0.9 * $sound_idle"' ||
    sed 's/^/fluidsynth: /' "$WORK/fluidsynth.log"
}

unregistered() {
  ! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Gobbledot' >/dev/null 2>&1
}
registered() { ! unregistered; }

case_installer() {
  local c=$WINEPREFIX/drive_c dir link
  launch "$WORK" "$INSTALLER" /S
  ended 60
  check "the installer ends with status 0" [ "$status" = 0 ]
  dir="$c/Program Files/Gobbledot"
  check "the program and its nine files are installed" \
    [ "$(cd "$dir" 2>/dev/null && ls gobbledot.exe $assets | wc -l)" = 10 ]
  link=$(find "$c" -path '*Start Menu/Programs/Gobbledot/Gobbledot.lnk' | head -n1)
  check "the Start menu has its shortcut" [ -n "$link" ]
  check "the uninstaller is registered" registered

  # A shortcut started from the Start menu: the game finds its files only in its own folder.
  # start returns at once: the game's status is not known here.
  detached=1
  launch "$WORK" start /unix "$link"
  if waitbox 30 && gamewin 5; then
    check "the shortcut starts the game in its folder" [ "$(boxtext)" = "$WELCOME" ]
    play
    activate
    xdotool keydown Escape
    check "ESC closes the game's window" closed 20
    xdotool keyup Escape
    # The window goes at once, the program once its sound has faded out: the
    # uninstaller comes after the program has ended, as a player's does.
    check "and the program ends" exited 5
  else
    miss "the shortcut showed no game"
    windows
    grep -v '^ALSA lib' "$WORK/err" | head -n 20
  fi
  detached=

  launch "$WORK" "$dir/Uninstall.exe" /S
  ended 60
  local i
  for ((i = 0; i < 300; i++)); do
    [ -e "$dir" ] || [ -e "$(dirname "$link")" ] || break
    sleep 0.1
  done
  check "the uninstaller removes the program's folder" [ ! -e "$dir" ]
  check "the uninstaller removes the Start menu folder" [ ! -e "$(dirname "$link")" ]
  check "the uninstaller removes its registry entry" unregistered
}

# The frame rate, counted on the screen, with the driver and window manager
# the case runs with: the library's GDI driver keeps to the library's retrace
# rate (70 a second); the default one may follow the display, or fall behind
# on a slow one, but never runs ahead of it. A count over a second and a half
# of screenshots is good to about 3%, and a busy machine can hold the game
# back for a moment: with GDI a count outside the band is made again (three
# in all at most) and one within it is enough; with the default driver a count
# above 72 is made again unless the hero's way to the edge already shows it
# ran ahead.
# novblank: Wine's sound driver for the case is novblank.c's, which makes
# DirectDraw's retrace wait return at once; put back when the case ends.
novblank() {
  export NOVBLANK=1
  cp "$WORK/winenovblank.drv" "$WINEPREFIX/drive_c/windows/system32/"
  wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d novblank /f >/dev/null 2>&1
  trap 'wine reg delete "HKCU\Software\Wine\Drivers" /v Audio /f >/dev/null 2>&1
    rm -f "$WINEPREFIX/drive_c/windows/system32/winenovblank.drv"' EXIT
}

case_pace() {
  start
  boxread
  play
  local tries=0 rc best= least= lo= hi=
  # The GDI driver's wait, or the game's own tick where the driver's does not wait.
  [ "${DRIVER:-default}" = gdi ] && lo=66.5 hi=73.5
  [ -n "${NOVBLANK:-}" ] && lo=66 hi=74
  # A way a ball cut short is no try: it is walked again in another game,
  # while there is one left.
  while [ "$tries" -lt 3 ]; do
    pace
    rc=$?
    if [ "$rc" = 2 ]; then
      [ "$games" -lt "$maxgames" ] && continue
      break
    fi
    tries=$((tries + 1))
    [ "$rc" = 0 ] || continue
    best=$fps least=$fpsmin
    if [ -n "$lo" ]; then
      awk -v f="$fps" -v l="$lo" -v h="$hi" 'BEGIN { exit !(f >= l && f <= h) }' && break
    else
      awk -v f="$fps" -v m="$fpsmin" 'BEGIN { exit !((f != "" && f <= 72) || m > 72) }' && break
    fi
  done
  if [ -n "$lo" ]; then
    check "play keeps to 70 frames a second, $lo to $hi (${best:-not counted}${least:+, at least $least}; game $games)" \
      awk -v f="$best" -v m="$least" -v l="$lo" -v h="$hi" \
        'BEGIN { exit !(f != "" && f >= l && f <= h && (m == "" || m <= h)) }'
  else
    check "play runs at no more than 72 frames a second (${best:-not counted}${least:+, at least $least}; game $games)" \
      awk -v f="$best" -v m="$least" 'BEGIN { exit !(f != "" && f <= 72 && (m == "" || m <= 72)) }'
  fi
  quit
}

# still: nothing moves in the game window for 0.3 s: the game-over screen.
still() {
  shot still1
  sleep 0.3
  shot still2
  [ "$(compare -metric AE "$WORK/still1.ppm" "$WORK/still2.ppm" null: 2>&1)" = 0 ]
}

# watchgone: a watch on the game's window from now (unmapped.cpp), until it
# leaves the screen, which the game's quit asks first; gonewithin WHAT: it
# left within 100 ms of the request (the game sees a key within a frame, and
# its sound fades out after the window is gone; a window that stayed for the
# fade went with the program, 0.3-0.5 s after the request).
watchgone() {
  "$UNMAPPED" "$wid" 20 > "$WORK/gone" &
  watcher=$!
  for _ in $(seq 100); do grep -q ready "$WORK/gone" && break; sleep 0.02; done
  asked=$("$STAMP" now)
}
gonewithin() {
  wait "$watcher"
  local gone ms
  gone=$(tail -n1 "$WORK/gone")
  [ "$gone" != none ] || { miss "$1: the window stayed on the screen"; return; }
  ms=$(awk -v g="$gone" -v a="$asked" 'BEGIN { printf "%.1f", (g - a) / 1e6 }')
  check "$1: the window gone within 100 ms ($ms ms)" within "$ms" "<=" 100
}

# The window's close button, as the window manager (openbox) passes it on, during
# play and on the game-over screen (a ball ends the one life soon enough): the
# game ends as by ESC, status 0, at once: within a second, or no later than
# ESC's end measured beside. Without a window manager no one passes the request
# on, and ESC still quits; taskkill, which asks a program to end through its
# window (WM_CLOSE) as Windows does, ends it as the close button does.
case_close() {
  local t0 esc moment i
  if [ -z "${WM:-}" ]; then
    start
    play
    closewindow "$wid"
    sleep 1
    # (A ball may have ended the game meanwhile: its seed is the clock's.)
    check "no window manager: the game goes on" running
    quit
    start
    play
    t0=$(date +%s%N)
    wine taskkill /im gobbledot.exe >/dev/null 2>&1
    endms "$t0" 20
    check "taskkill ends the game with status 0 in $ms ms" [ "$status" = 0 ]
    return
  fi
  start
  play
  activate
  watchgone
  t0=$(date +%s%N)
  xdotool keydown Escape
  endms "$t0" 20
  xdotool keyup Escape
  esc=$ms
  check "ESC ends the game with status 0 in $esc ms" [ "$status" = 0 ]
  gonewithin esc
  for moment in play over; do
    start
    play
    if [ "$moment" = over ]; then
      for ((i = 0; i < 60; i++)); do still && break; sleep 0.5; done
      still || { miss "no ball ended the game within 30 s"; continue; }
      echo "the game-over screen after $i tries"
    else
      shot now
      ingame now
    fi
    watchgone
    t0=$(date +%s%N)
    closewindow "$wid" || miss "$moment: the window manager took no request"
    endms "$t0" 20
    gonewithin "$moment: the close button"
    echo "$moment: the close button's end in $ms ms, ESC's in $esc ms"
    check "$moment: the close button ends the game with status 0" [ "$status" = 0 ]
    check "$moment: at once (within 1000 ms or ESC's)" eval '[ "$ms" -le 1000 ] || [ "$ms" -le "$esc" ]'
  done
}
