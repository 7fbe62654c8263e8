#!/usr/bin/env bash
# bench/sound-measure.sh [RUNS]: the game through PulseAudio and PipeWire in
# real time, recorded at each server's null sink (tests/sound/realtime.sh does
# the playing and measuring), in RUNS rounds (default 1). Per server, build
# ("now", and "before" when GOBBLEDOT_BEFORE names another build's game) and
# scene it prints the figures measure.py gives: seconds recorded, silent runs
# over 30 ms and the longest, clipped samples, the quietest second, the median
# and range of the delay from an effect's play_sample call to its sound at the
# server, the server's underruns over 30 ms, the dropouts of the reference
# tone (another client of the same server) on their own, the game's CPU (share
# of a core), the share of CPU time the host took from this machine (steal)
# and the load. Scenes:
#   song     22 s of play with the song;      effects  the song silent;
#   stall    three 300 ms stops, with the time from each continue to sound;
#   stall2s  the same with the recorder at its default 2 s latency;
#   loaded   the song with a CPU hog on every core (run alone, one at a time).
# A build's quiet scenes of a round run side by side, the loaded ones after.
# Environment: GOBBLEDOT_BUILD (default build; the game, soundlog, stamp and
# fixedtime are built there), GOBBLEDOT (the game, default the build's).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${GOBBLEDOT_BUILD:-$top/build}
runs=${1:-1}
cmake --build "$build" --target gobbledot soundlog stamp fixedtime gobbledot_data >/dev/null || exit 1
out=$(mktemp -d "${TMPDIR:-/tmp}/sound-measure.XXXXXX")
trap 'rm -rf "$out"' EXIT
declare -A games=([now]=${GOBBLEDOT:-$build/gobbledot})
[ -n "${GOBBLEDOT_BEFORE:-}" ] && games[before]=$GOBBLEDOT_BEFORE
pwalsa=$HOME/.cache/gobbledot/pipewire-alsa/libasound_module_pcm_pipewire.so

scene() {  # WHO SERVER SCENE ROUND
  local who=$1 server=$2 scene=$3 case=$3 ms=20
  [ "$scene" = stall2s ] && { case=stall; ms=2000; }
  GAME=${games[$who]} GOBBLEDOT_DATA=$build/data FIXEDTIME=$build/tests/harness/libfixedtime.so \
  SOUNDLOG=$build/tests/sound/libsoundlog.so STAMP=$build/tests/sound/stamp PIPEWIRE_ALSA=$pwalsa \
  SOUND_RECORDER_MS=$ms "$top/tests/harness/xrun" "$top/tests/sound/realtime.sh" "$server" "$case" 2>/dev/null |
    sed -n "s/^$server $case: /round $4 $who $server $scene: /p" >> "$out/figures"
}

echo "cores $(nproc), load at start $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$runs"); do
  for who in "${!games[@]}"; do
    for server in pulse pipewire; do
      for s in song effects stall stall2s; do scene "$who" "$server" "$s" "$round" & done
    done
    wait
  done
  for server in pulse pipewire; do
    for who in "${!games[@]}"; do scene "$who" "$server" loaded "$round"; done
  done
done
sort -k3,3 -k4,4 -k5,5 "$out/figures" | sed 's/ effects=[^ ]*//; s/ latency_ms=none latency_range_ms=none//'
