#!/usr/bin/env bash
# Installs the Debian packages that are missing: `deps.sh play` for building and
# playing the game, `deps.sh test` for everything the tests, tools and benchmarks use,
# `deps.sh windows` for the Windows build (tools/windows.sh), `deps.sh web` for
# the web page's build and its tests in a browser (tools/web.sh, tests/web/);
# `deps.sh --list GROUP` prints the packages of the group, one a line, and
# installs nothing.
set -euo pipefail

# Each group with what it is for; every package here is named by a script or
# build file of the project (or is a library an unpacked program below needs).
# Building and playing: the compiler and the library; libxpresent-dev for the
# X11 retrace wait, which sleeps until the display's vertical blank; xmessage
# (x11-utils) shows the game's message boxes, freepats plays the song;
# libpulse-dev and libpipewire-0.3-dev for the game's sound driver, which the
# desktop's sound server pulls from.
play=(cmake make g++ pkg-config liballegro4-dev libxpresent-dev x11-utils freepats libpulse-dev libpipewire-0.3-dev)
# The Windows build (tools/windows.sh): the cross compiler, patch for the
# library's changes, NSIS for the installer.
windows=(g++-mingw-w64-x86-64-win32 mingw-w64-x86-64-dev nsis patch)
# The web page (tools/web.sh): Debian's emscripten, which builds offline from
# its own system libraries, freepats and python3 with mido for the patches the
# song plays, ImageMagick for the page's icons; the page tested in Debian's
# chromium and Firefox ESR (with a PulseAudio server of the tests' own, without
# which Firefox plays nothing), driven by puppeteer-core from npm (pinned in
# tests/web/package-lock.json), its browser keys (F5, Ctrl+plus, Tab) pressed as
# X keys (xdotool) in a chromium window on Xvfb. Node and npm from Debian where
# the machine has no npm of its own (a node that comes with npm stays).
web=(cmake make pkg-config emscripten freepats python3 python3-mido imagemagick chromium firefox-esr pulseaudio
  pulseaudio-utils xvfb xdotool)
command -v npm >/dev/null || web+=(nodejs npm)
# The Windows game played under Wine (tests/wine/), also under a window manager.
wine=(wine wine64 openbox)
# The song under Wine: the libraries of the synthesiser's program (unpacked
# below) and a small General MIDI SoundFont for it.
winesong=(libfluidsynth3 libglib2.0-0 libsdl2-2.0-0 timgm6mb-soundfont)
# The checks of the Windows downloads (their resources and manifest), and text
# read off the screen: the installer's pages, the message boxes (tests/e2e,
# tests/wine).
download=(icoutils libxml2-utils tesseract-ocr)
# The in-process tests.
unit=(libgtest-dev)
# The benchmarks: Google Benchmark for a frame's cost, pgrep for the display
# server whose CPU is measured beside the game's.
bench=(libbenchmark-dev procps)
# A virtual display, keys sent to the game's window, screenshots read; a
# second X client that presses keys (XTEST) and sees pixels change (XDamage);
# wmctrl asks the window manager to close the game's window, as its close
# button does.
display=(xvfb xdotool x11-apps imagemagick libxtst-dev libxdamage-dev wmctrl)
# The data files made again (tools/make-assets speaks and mixes the sounds; sox
# also reads the sound the tests capture), and the Windows resources compiled
# (tests/assets/resource.sh).
assets=(espeak-ng sox binutils-mingw-w64-x86-64)
# The real-time sound cases: PulseAudio and PipeWire servers of the tests' own,
# their recorders and a reference client beside the game (pacat, aplay), the
# ALSA plugin to PulseAudio, a session bus for wireplumber, measure.py, and a
# CPU hog for the loaded case.
sound=(pulseaudio pulseaudio-utils libasound2-plugins pipewire pipewire-bin wireplumber dbus-daemon
  alsa-utils python3 stress-ng)
# A short game under valgrind (tests/memory/).
memory=(valgrind)
# The installed game: the desktop entry and metainfo validated.
install=(desktop-file-utils appstream)
# The instrumented library and the loaders' fuzzers.
fuzz=(clang libclang-rt-dev)
# Files made by common tools, each checked and played by the game (sndfile-programs:
# libsndfile's converter and tagger, as the editors built on it write WAV;
# openjdk-17-jdk-headless: Java's ImageIO BMP writer, from a program run from its
# source, which takes the JDK's compiler).
tools=(ffmpeg python3-pil python3-mido sndfile-programs openjdk-17-jdk-headless)
# The Debian package built, linted and its program's hardening checked
# (tests/install/package.sh): devscripts has hardening-check (and dch for the
# changelog), and unlike the two programs unpacked below it changes nothing for
# any user. git lists the tree's files that the package and the two Windows
# builds compared are made of, and dates those builds by the commit.
debian=(debhelper dpkg-dev lintian devscripts git)
# The frame rate also benchmarked on a Wayland desktop's X server (bench/pace.sh).
wayland=(weston xwayland)
# The commands the tests run, read by a shell parser (tests/deps/).
commands=(shfmt)
test=("${play[@]}" "${unit[@]}" "${bench[@]}" "${display[@]}" "${assets[@]}" "${sound[@]}" "${memory[@]}"
  "${install[@]}" "${windows[@]}" "${wine[@]}" "${winesong[@]}" "${download[@]}" "${fuzz[@]}"
  "${tools[@]}" "${debian[@]}" "${wayland[@]}" "${commands[@]}" "${web[@]}")

list=
[ "${1:-}" != --list ] || { list=1; shift; }
case "${1:-play}" in
  play) wanted=("${play[@]}") ;;
  test) wanted=("${test[@]}") ;;
  windows) wanted=(cmake make pkg-config "${windows[@]}") ;;
  web) wanted=("${web[@]}") ;;
  *) echo "usage: $0 [--list] [play|test|windows|web]" >&2; exit 2 ;;
esac
[ -z "$list" ] || { printf '%s\n' "${wanted[@]}"; exit 0; }

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

. "$(dirname "$0")/apt.sh"
updated=
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  aptget update -qq
  updated=1
  aptget install -y -qq --no-install-recommends "${missing[@]}"
fi

# unpack PACKAGE VERSION PATH: one file of a package, unpacked unpackaged into
# the user's cache (~/.cache/gobbledot/PACKAGE/), where only the tests name it.
unpack() {
  local cache=$HOME/.cache/gobbledot/$1 tmp
  [ "$(cat "$cache/version" 2>/dev/null)" = "$2" ] && return 0
  [ -n "$updated" ] || { aptget update -qq; updated=1; }
  tmp=$(mktemp -d)
  mkdir -p "$cache"
  if (cd "$tmp" && apt-get download -qq "$1=$2" 2>/dev/null && dpkg-deb -x "$1"_*.deb unpacked) &&
     cp "$tmp"/unpacked/$3 "$cache/"; then
    echo "$2" > "$cache/version"
  else
    echo "could not fetch $1 $2: the tests that use it will fail" >&2
  fi
  rm -rf "$tmp"
}

if [ "${1:-play}" = test ]; then
  # The sound tests reach PipeWire through its ALSA plugin. The pipewire-alsa
  # package would also make PipeWire every user's ALSA default
  # (/etc/alsa/conf.d/99-pipewire-default.conf).
  unpack pipewire-alsa "$(dpkg-query -W -f='${Version}' pipewire)" 'usr/lib/*/alsa-lib/libasound_module_pcm_pipewire.so'
  # The fluidsynth package would also start a synthesiser in every user's
  # desktop session (a systemd user service it enables for all).
  unpack fluidsynth "$(dpkg-query -W -f='${Version}' libfluidsynth3)" usr/bin/fluidsynth
fi
