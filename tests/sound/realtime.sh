#!/usr/bin/env bash
# realtime.sh SERVER CASE, under xrun: the game played through a real sound
# server (server.sh: pulse or pipewire) in real time, its output recorded and
# measured (measure.py).
#   song     22 s of play: the song heard all through, no clipped sample, and
#            no more of it lost than the reference lost, plus 40 ms: neither
#            in silent runs over 30 ms (the song itself never rests that long)
#            nor in underruns of the game's stream over 30 ms in the server's
#            log (PulseAudio's); no silent run over 30 ms that the reference
#            does not share; and at quit the song ends without a click: the
#            largest step from one sample to the next in its last millisecond,
#            into the silence after it, is at most 256 (a wave cut off
#            at the song's level stepped by 350-4600 in 20 runs; faded out,
#            by 13-111);
#   loaded   the same, the game's silent runs alone left to the figures,
#            while every core runs a CPU hog at normal priority (or SOUND_HOGS
#            of them);
#   stall    the game stopped for 300 ms three times (SIGSTOP, SIGCONT): its
#            sound is back within 150 ms of each continue, not counting what
#            the reference lost in the meantime.
#            The reference is a steady tone from another client of the server,
#            recorded beside the game (server.sh): a machine whose cores are
#            all held up at once (a busy virtual machine's are) holds up the
#            server and every client with it, and what the reference loses
#            then is no fault of the game's; a game that drops out alone
#            still fails. A reference that lost over a second tells that the
#            run cannot judge the game, and fails it;
#   restart  the server killed (SIGKILL) 5 s into play and started again
#            2 s later, with a new recorder and reference: the game plays on
#            and its sound is back on the new server within 2 s of the
#            reference's own, the song heard all through from then on, and
#            the game still quits with status 0 (the library's ALSA driver
#            stayed silent for good);
#   restart.over  the same on the game-over screen (the quick seed: a ball
#            ends the game at once, and the song plays on there);
#   effects  the song silent (no patch list): every effect started in silence
#            is heard, and soon: the median delay from play_sample to its sound
#            is no more than the reference client's own delay from a write to
#            its sound in the same run, which its 70 ms buffer and the
#            machine's speed set (docs/platforms.md: the game's own driver
#            was heard 3-12 ms after play_sample, the reference 37-69 ms after
#            its write; the library's ALSA driver, four fragments of 1024
#            frames, came 39-62 and 10-48 ms after the reference).
# Environment: GAME, GOBBLEDOT_DATA (the assets with the build's patch list),
# FIXEDTIME, SOUNDLOG (soundlog.cpp), STAMP (stamp.cpp), PIPEWIRE_ALSA. With
# SOUND_FIGURES=FILE the figures are also appended there; SOUND_SECONDS, the
# seconds of play (22; the stall case needs them all).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/lib.sh"
. "$here/../harness/server.sh"
server=$1 case=$2
end_step=256
dir=$XRUN_DIR/$server
seconds=${SOUND_SECONDS:-22}
case_name="$server $case"
onfail() { [ -n "${srv_dir:-}" ] && tail -n 5 "$srv_dir"/*.log; }
trap 'stopserver; [ -n "${hog:-}" ] && kill "$hog" 2>/dev/null' EXIT

startserver "$server" "$dir" || fail "the server did not start"
data=$GOBBLEDOT_DATA
if [ "$case" = effects ]; then data=$XRUN_DIR/data; silentdata "$data"; fi
record "$dir/rec.raw" "$dir/rec.times"
reference "$dir/ref.raw" "$dir/ref.times" "$dir/ref.writes"
hog= hogs=${SOUND_HOGS:-0}
[ "$case" = loaded ] && hogs=${SOUND_HOGS:-$(nproc)}
if [ "$hogs" -gt 0 ]; then
  stress-ng --cpu "$hogs" --timeout $((seconds + 20))s --quiet &
  hog=$!
fi

# No ball reaches the hero for over 21 s under the quiet seed; balls meet often.
seed=$quiet_seed
[ "$case" = restart.over ] && seed=$quick_seed
spawn "$data" env LD_PRELOAD="$FIXEDTIME:$SOUNDLOG" GOBBLEDOT_TIME="$seed" GOBBLEDOT_SOUNDLOG="$dir/effects.log" GOBBLEDOT_WRITELOG="$dir/writes.log" "$GAME"
wid=$(gamewindow "$pid") || { kill -9 "$pid" 2>/dev/null; cat "$XRUN_DIR/err" >&2; fail "no window"; }
start=$(date +%s.%N)
# The share of the machine's CPU time its host took for others (steal): a
# virtual machine's cores stop now and then, every program on them with them.
cputimes() { awk '$1 == "cpu" { print $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9, $9 }' /proc/stat; }
read -r total0 steal0 <<<"$(cputimes)"
: > "$dir/resumed.log"
if [ "$case" = stall ]; then
  for at in 5 11 17; do
    sleep "$(awk -v a="$at" -v s="$start" -v n="$(date +%s.%N)" 'BEGIN { d = s + a - n; print (d > 0 ? d : 0) }')"
    kill -STOP "$pid"; sleep 0.3
    "$STAMP" now >> "$dir/resumed.log"
    kill -CONT "$pid"
  done
fi
if [[ $case == restart* ]]; then
  sleep 5
  killserver
  sleep 2
  startserver "$server" "$dir" || fail "the server did not start again"
  back=$("$STAMP" now)
  record "$dir/rec2.raw" "$dir/rec2.times"
  reference "$dir/ref2.raw" "$dir/ref2.times"
fi
sleep "$(awk -v s="$start" -v t="$seconds" -v n="$(date +%s.%N)" 'BEGIN { d = s + t - n; print (d > 0 ? d : 0) }')"
read -r total1 steal1 <<<"$(cputimes)"
steal=$(awk -v t="$((total1 - total0))" -v s="$((steal1 - steal0))" 'BEGIN { printf "%.0f", (t > 0 ? s / t * 100 : 0) }')
cpu=$(awk -v hz="$(getconf CLK_TCK)" -v t="$seconds" '{ printf "%.1f", ($14 + $15) / hz / t * 100 }' "/proc/$pid/stat")
status=0
quitgame "$pid" "$wid" || status=$?
sleep 0.3
stopserver
[ -n "$hog" ] && { kill "$hog" 2>/dev/null; wait "$hog" 2>/dev/null; hog=; }
[ "$status" = 0 ] || fail "the game ended with status $status"

args=("$dir/rec.raw" "$dir/rec.times" --effects "$dir/effects.log" --writes "$dir/writes.log"
      --reference "$dir/ref.raw" "$dir/ref.times" --reference-writes "$dir/ref.writes")
# What was heard on the server started again, from its start.
[[ $case == restart* ]] && args=("$dir/rec2.raw" "$dir/rec2.times" --reference "$dir/ref2.raw" "$dir/ref2.times" --since "$back")
[ "$case" = stall ] && args+=(--resumed "$dir/resumed.log")
figures=$(python3 "$here/measure.py" "${args[@]}") || fail "could not measure the recording"
read -r underruns underrun_ms <<<"$(underruns 30)"
line="$server $case: $figures underruns=$underruns underrun_ms=$underrun_ms game_cpu=$cpu% steal=$steal% load=$(cut -d' ' -f1 /proc/loadavg)"
echo "$line"
[ -n "${SOUND_FIGURES:-}" ] && echo "$line" >> "$SOUND_FIGURES"

fig() { sed -n "s/.*\\<$1=\\([^ ]*\\).*/\\1/p" <<<"$figures"; }
[[ $case != restart* ]] || [ -n "$(fig back_ms)" ] || fail "no sound of the game's on the server started again: $figures"
[ -n "$(fig ref_lost_ms)" ] || fail "nothing to judge by: $figures"
# What the game may lose: what the reference lost in the same run, and a little.
margin=40
allowed=$(awk -v r="$(fig ref_lost_ms)" -v m="$margin" 'BEGIN { print r + m }')
! within "$(fig ref_lost_ms)" ">" 1000 ||
  fail "the reference lost $(fig ref_lost_ms) ms: every client of the server held up too long to judge the game"
case $case in
  restart*)
    ! within "$(fig back_ms)" ">" "$(awk -v r="$(fig ref_back_ms)" 'BEGIN { print (r > 0 ? r : 0) + 2000 }')" ||
      fail "the sound came back $(fig back_ms) ms after the server did, the reference's $(fig ref_back_ms) ms"
    within "$(fig quietest_db)" ">" -40 || fail "a second of the song not heard once back ($(fig quietest_db) dBFS)"
    within "$(fig seconds)" ">" $((seconds - 5 - 2 - 2 - 2)) || fail "only $(fig seconds) s of sound once back" ;;
  song|loaded|stall)
    within "$(fig seconds)" ">" $((seconds - 2)) || fail "only $(fig seconds) s of sound recorded"
    within "$(fig quietest_db)" ">" -40 || fail "a second of the song not heard ($(fig quietest_db) dBFS)" ;;
esac
case $case in
  song|loaded)
    ! within "$(fig lost_ms)" ">" "$allowed" ||
      fail "$(fig lost_ms) ms of the song lost in silent runs over 30 ms, the longest $(fig longest_ms) ms; the reference lost $(fig ref_lost_ms) ms"
    ! within "$underrun_ms" ">" "$allowed" ||
      fail "the server reports $underrun_ms ms of underruns of the game's stream over 30 ms ($underruns); the reference lost $(fig ref_lost_ms) ms"
    [ "$(fig clipped)" = 0 ] || fail "$(fig clipped) clipped samples"
    [ "$case" = loaded ] || [ "$(fig gaps)" = 0 ] ||
      fail "$(fig gaps) silent runs over 30 ms that the reference did not share, the longest $(fig longest_ms) ms"
    ! within "$(fig end_step)" ">" "$end_step" ||
      fail "a click at quit: the sound ends in a step of $(fig end_step), more than $end_step" ;;
  stall)
    ! within "$(fig resumed_own_ms)" ">" 150 ||
      fail "the sound came back $(fig resumed_ms) ms after a continue, $(fig resumed_own_ms) ms more than the reference lost then" ;;
  restart*) ;;
  effects)
    heard=$(fig effects)
    within "${heard#*/}" ">" 2 || fail "too few effects to judge ($heard)"
    [ "${heard%/*}" = "${heard#*/}" ] || fail "effects not heard: $heard heard"
    [ "$(fig ref_latency_ms)" != none ] || fail "no delay of the reference client to judge by: $figures"
    ! within "$(fig latency_ms)" ">" "$(fig ref_latency_ms)" ||
      fail "effects heard $(fig latency_ms) ms after play_sample (median), later than the reference client's own $(fig ref_latency_ms) ms" ;;
  *) fail "unknown case" ;;
esac
finish
