# Sourced by tests/wine/run: the installer as a player goes through it, page by
# page with the Enter key, its licence page read from the screen (tesseract),
# then the silent uninstall, after which no registry key of the game's or its
# maker's is left.

# readable SHOT: the text of a screenshot, as tesseract reads it three times larger.
readable() { screentext "$WORK/$1.ppm" 4; }
# buttons SHOT: the text of its row of buttons, read apart with their frames washed out.
buttons() {
  screentext "$WORK/$1.ppm" 11 -gravity south -crop 100%x14%+0+0 +repage -colorspace gray \
    -white-threshold 60% | tr -s '\n' ' '
}

# shows TEXTFILE LINE...: each LINE (spaces squeezed) is in the text read.
shows() {
  local text=$1 line
  shift
  for line in "$@"; do grep -qF -- "$line" <(tr -s ' \n' ' ' < "$text") || return 1; done
}

# makerskey [SUBKEY]: the registry has the maker's key (or that key under it).
makerskey() { wine reg query "HKLM\Software\Gobbledot developers${1:+\\$1}" >/dev/null 2>&1; }

case_download() {
  local c=$WINEPREFIX/drive_c dir i w
  dir="$c/Program Files/Gobbledot"
  launch "$WORK" "$INSTALLER"
  for ((i = 0; i < 300; i++)); do
    w=$(windows | head -n1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || { miss "the installer showed no window"; return; }
  wid=${w%% *}
  geom=${w#* }

  # The welcome page, then the licence page: the licence's opening lines and a
  # button that goes on rather than one that agrees.
  for ((i = 0; i < 20; i++)); do
    shot welcome
    readable welcome | grep -q 'Welcome to Gobbledot Setup' && break
    sleep 0.5
  done
  xdotool key Return
  for ((i = 0; i < 10; i++)); do
    sleep 1
    shot licence
    readable licence > "$WORK/licence.txt"
    grep -q 'MIT License' "$WORK/licence.txt" && break
  done
  echo "buttons: $(buttons licence)" >> "$WORK/licence.txt"
  sed 's/^/    /' "$WORK/licence.txt" | grep -v '^ *$'
  check "the licence page shows the MIT licence" shows "$WORK/licence.txt" \
    "MIT License" "Copyright 2026 the Gobbledot developers" \
    "Permission is hereby granted, free of charge, to any person obtaining"
  check "the licence page asks no agreement" shows "$WORK/licence.txt" "there is nothing to agree to"
  check "the licence page goes on with Next, not I Agree" \
    eval 'grep -q "^buttons:.*Next" "$WORK/licence.txt" && ! grep -qi "^buttons:.*Agree" "$WORK/licence.txt"'

  # The folder, the Start menu folder (Install), then Finish.
  for ((i = 0; i < 20; i++)); do
    [ -s "$WORK/status" ] && break
    xdotool key Return
    sleep 1
  done
  ended 30
  check "the installer ends with status 0" [ "$status" = 0 ]
  check "the licence is installed beside the program" cmp -s "$dir/LICENSE.txt" "$GAME/LICENSE.txt"
  check "the maker's key holds the game's" makerskey Gobbledot

  launch "$WORK" "$dir/Uninstall.exe" /S
  ended 60
  for ((i = 0; i < 300; i++)); do
    [ -e "$dir" ] || break
    sleep 0.1
  done
  check "the uninstaller removes the program's folder" [ ! -e "$dir" ]
  wineserver -w
  check "the uninstaller leaves no key of the maker's" eval '! makerskey'
  check "the uninstaller removes its registry entry" unregistered
}
