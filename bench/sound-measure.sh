#!/usr/bin/env bash
# bench/sound-measure.sh [RUNS]: the game through PulseAudio and PipeWire in
# real time, recorded at each server's null sink (tests/sound/realtime.sh does
# the playing and measuring), in RUNS rounds (default 1). Per server, build
# ("now", and "before" when GOBBLEDOT_BEFORE names another build's game),
# sound setting and scene it prints the figures measure.py gives: seconds
# recorded, silent runs over 30 ms and the longest, clipped samples, the
# quietest second, the median and range of the delay from an effect's
# play_sample call to its sound at the server, the server's underruns over
# 30 ms, the dropouts of the reference tone (another client of the same server)
# on their own, the game's CPU (share of a core), the share of CPU time the
# host took from this machine (steal) and the load. Scenes:
#   song     22 s of play with the song;      effects  the song silent;
#   stall    three 300 ms stops, with the time from each continue to sound;
#   stall2s  the same with the recorder at its default 2 s latency;
#   loaded   the song under load, in each shape GOBBLEDOT_LOADS names:
#            whole:N  N busy loops a core on the whole machine, the round's
#                     runs of every setting and server side by side under them
#                     (so that the machine is busy for as short a time as can be);
#            pinned:N each run with its servers, its reference and 2N busy
#                     loops pinned to two cores of its own (taskset),
#                     GOBBLEDOT_PAIRS runs at once (default 4, on cores 0 to
#                     7);
#            default whole:1.
# The quiet scenes of a round run side by side, eight at a time, the loaded
# ones after. Then, per build, setting, server and scene, a table of the
# rounds: the effect delay (median of the rounds' medians, and the range of
# every effect), and under load the game's silent runs over 30 ms against the
# reference's, with their ratio, the game's runs the reference does not share,
# the server's underruns (PulseAudio's log), the game's longest silence
# against the reference's, the longest time between two of the library's
# writes and the reference client's own delay from a write to its sound.
# Environment: GOBBLEDOT_BUILD (default build; the game, soundlog, stamp and
# fixedtime are built there), GOBBLEDOT (the game, default the build's),
# GOBBLEDOT_REFS (the plain clients beside the game, each run once with
# each: push, the tests' reference, 70 ms of buffer; pushN, N ms; pull, a
# client the server pulls from in buffers of 256 frames (server.sh); default
# push; a run with another is labelled +REF),
# GOBBLEDOT_SETTINGS (sound settings to compare, e.g. "q256 q1024 5x1024 game":
# qFRAMES, the frames the game's own driver asks the server to hold, and
# COUNTxFRAMES, the library's ALSA driver in fragments of so many frames, are
# given to the game as a player's ~/allegro.cfg in the run's own HOME would
# give them, so they override the game's own choice; "game" is that choice; default "game"; the order turns
# by one each round, so that no setting always runs first), GOBBLEDOT_SCENES
# (default all five), GOBBLEDOT_LOADS (above), GOBBLEDOT_SECONDS (seconds of
# play a run, default 22; the stall scenes need 22). Each figure line is also
# printed on stderr as it comes, for a long run's log.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${GOBBLEDOT_BUILD:-$top/build}
runs=${1:-1}
scenes=${GOBBLEDOT_SCENES:-song effects stall stall2s loaded}
read -ra loads <<<"${GOBBLEDOT_LOADS:-whole:1}"
pairs=${GOBBLEDOT_PAIRS:-4}
export SOUND_SECONDS=${GOBBLEDOT_SECONDS:-22}
read -ra settings <<<"${GOBBLEDOT_SETTINGS:-game}"
read -ra refs <<<"${GOBBLEDOT_REFS:-push}"
cmake --build "$build" --target gobbledot soundlog stamp pullclient fixedtime gobbledot_data >/dev/null || exit 1
out=$(mktemp -d "${TMPDIR:-/tmp}/sound-measure.XXXXXX")
trap 'rm -rf "$out"; [ -n "${hogs:-}" ] && kill "$hogs" 2>/dev/null' EXIT
declare -A games=([now]=${GOBBLEDOT:-$build/gobbledot})
[ -n "${GOBBLEDOT_BEFORE:-}" ] && games[before]=$GOBBLEDOT_BEFORE
pwalsa=$HOME/.cache/gobbledot/pipewire-alsa/libasound_module_pcm_pipewire.so

# The game of each build with each setting: a setting other than "game" is
# written into the allegro.cfg of the HOME the game starts in (realtime.sh
# gives each run its own), then the game takes the launcher's place, keeping
# its process.
declare -A gamefor
for who in "${!games[@]}"; do
  for setting in "${settings[@]}"; do
    [ "$setting" = game ] && { gamefor[$who@$setting]=${games[$who]}; continue; }
    run=$out/$who@$setting
    if [[ $setting =~ ^q([0-9]+)$ ]]; then
      # The game's own driver: the frames the server is asked to hold.
      printf '#!/bin/sh\nprintf "[sound]\\nserver_frames = %s\\n" > "$HOME/allegro.cfg"\nexec "%s" "$@"\n' \
        "${BASH_REMATCH[1]}" "${games[$who]}" > "$run"
    else
      count=${setting%x*} size=${setting#*x}
      [[ $size =~ ^[0-9]+$ && $count =~ ^[0-9]+$ ]] || { echo "bad setting '$setting' (COUNTxFRAMES or qFRAMES)" >&2; exit 1; }
      # The library's ALSA driver, in fragments.
      printf '#!/bin/sh\nprintf "[sound]\\ndigi_card = ALSA\\nalsa_fragsize = %s\\nalsa_numfrags = %s\\n" > "$HOME/allegro.cfg"\nexec "%s" "$@"\n' \
        "$size" "$count" "${games[$who]}" > "$run"
    fi
    chmod +x "$run"
    gamefor[$who@$setting]=$run
  done
done

scene() {  # WHO SETTING SERVER SCENE ROUND [CORES]
  local ref
  for ref in "${refs[@]}"; do SOUND_REF=$ref scene1 "$@"; done
}
scene1() {
  local who=$1 setting=$2 server=$3 scene=$4 case=$4 ms=20 label=$1 pin=() hogs=
  [ "$setting" = game ] || label=$who@$setting
  [ "$SOUND_REF" = push ] || label=$label+$SOUND_REF
  [ "$scene" = stall2s ] && { case=stall; ms=2000; }
  # loaded-whole2: the bench's busy loops; loaded-pinned2: two a core of its own.
  case $scene in
    loaded-whole*) case=loaded hogs=0 ;;
    loaded-pinned*) case=loaded hogs=$((2 * ${scene#loaded-pinned})) pin=(taskset -c "$6") ;;
  esac
  GAME=${gamefor[$who@$setting]} GOBBLEDOT_DATA=$build/data FIXEDTIME=$build/tests/harness/libfixedtime.so \
  SOUNDLOG=$build/tests/sound/libsoundlog.so STAMP=$build/tests/sound/stamp PIPEWIRE_ALSA=$pwalsa \
  PULLCLIENT=$build/tests/sound/pullclient SOUND_REF=$SOUND_REF \
  SOUND_RECORDER_MS=$ms env ${hogs:+SOUND_HOGS=$hogs} "${pin[@]}" "$top/tests/harness/xrun" "$top/tests/sound/realtime.sh" "$server" "$case" 2>/dev/null |
    sed -n "/ seconds=/s/^$server $case: /round $5 $label $server $scene: /p" | tee -a "$out/figures" >&2
}

echo "cores $(nproc), load at start $(cut -d' ' -f1-3 /proc/loadavg)"
n=${#settings[@]}
for round in $(seq "$runs"); do
  order=()
  for i in $(seq 0 $((n - 1))); do order+=("${settings[(i + round - 1) % n]}"); done
  for who in "${!games[@]}"; do
    for setting in "${order[@]}"; do
      for server in pulse pipewire; do
        for s in $scenes; do
          [ "$s" = loaded ] && continue
          while [ "$(jobs -rp | wc -l)" -ge 8 ]; do wait -n; done
          scene "$who" "$setting" "$server" "$s" "$round" &
        done
      done
    done
  done
  wait
  [[ " $scenes " == *" loaded "* ]] || continue
  for load in "${loads[@]}"; do
    per=${load#*:}
    case $load in
      whole:*)
        stress-ng --cpu $((per * $(nproc))) --quiet & hogs=$!
        for server in pulse pipewire; do
          for setting in "${order[@]}"; do
            for who in "${!games[@]}"; do scene "$who" "$setting" "$server" "loaded-whole$per" "$round" & done
          done
        done
        wait $(jobs -p | grep -vx "$hogs")
        kill "$hogs"; wait "$hogs"; hogs= ;;
      pinned:*)
        # In batches of GOBBLEDOT_PAIRS runs, each on a pair of cores of its own.
        p=0
        for server in pulse pipewire; do
          for setting in "${order[@]}"; do
            for who in "${!games[@]}"; do
              scene "$who" "$setting" "$server" "loaded-pinned$per" "$round" "$((2 * p)),$((2 * p + 1))" &
              p=$(((p + 1) % pairs))
              [ "$p" = 0 ] && wait
            done
          done
        done
        wait ;;
      *) echo "bad load '$load' (whole:N or pinned:N)" >&2; exit 1 ;;
    esac
  done
done
sort -k3,3 -k4,4 -k5,5 -k2,2n "$out/figures" | sed 's/ effects=[^ ]*//; s/ latency_ms=none latency_range_ms=none latency_p90_ms=none//'

echo
echo "build@setting server scene: effects: effect delay ms, median of rounds (range of all), p90 median of rounds |" \
  "loaded, over the rounds: game's runs over 30 ms / reference's (ratio), game's own, underruns," \
  "longest silence game / reference, longest time between two writes (max of rounds, median), reference's own delay ms (median of rounds) | per round game/reference"
awk '
  function fig(name,   i, kv) {
    for (i = 6; i <= NF; i++) { split($i, kv, "="); if (kv[1] == name) return kv[2] }
    return ""
  }
  function median(list,   m, v, i, j, t) {
    m = split(substr(list, 2), v, " ")
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
    return m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
  }
  { sub(/:$/, "", $5); key = $3 " " $4 " " $5; keys[key] = 1 }
  $5 == "effects" && fig("latency_ms") != "none" {
    lat[key] = lat[key] " " fig("latency_ms"); p90[key] = p90[key] " " fig("latency_p90_ms")
    split(fig("latency_range_ms"), r, "-")
    if (!(key in lo) || r[1] + 0 < lo[key]) lo[key] = r[1] + 0
    if (!(key in hi) || r[2] + 0 > hi[key]) hi[key] = r[2] + 0
  }
  $5 ~ /^loaded/ {
    g = fig("gaps") + fig("shared"); f = fig("ref_gaps")
    game[key] += g; ref[key] += f; own[key] += fig("gaps"); under[key] += fig("underruns")
    per[key] = per[key] " " g "/" f; nl[key]++
    if (fig("longest_ms") + 0 > glong[key]) glong[key] = fig("longest_ms") + 0
    if (fig("ref_longest_ms") + 0 > rlong[key]) rlong[key] = fig("ref_longest_ms") + 0
    if (fig("write_gap_ms") + 0 > wmax[key]) wmax[key] = fig("write_gap_ms") + 0
    wgap[key] = wgap[key] " " fig("write_gap_ms")
    if (fig("ref_latency_ms") != "none") rlat[key] = rlat[key] " " fig("ref_latency_ms")
  }
  END {
    for (key in keys) {
      med = "-"
      if (key in lat) med = median(lat[key]) sprintf(" (%.1f-%.1f), p90 %s", lo[key], hi[key], median(p90[key]))
      ld = "-"
      if (key in nl)
        ld = sprintf("%d / %d (%s), %d, %d, %.1f / %.1f, %.1f (%s), %s | %d runs:%s", game[key], ref[key],
                     ref[key] ? sprintf("%.2fx", game[key] / ref[key]) : "-", own[key], under[key],
                     glong[key], rlong[key], wmax[key], median(wgap[key]), (key in rlat) ? median(rlat[key]) : "-",
                     nl[key], per[key])
      print key ": " med " | " ld
    }
  }' "$out/figures" | sort
