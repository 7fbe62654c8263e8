# Sourced by the real-time sound cases: a desktop sound server of the test's
# own, as a player runs it, with a null sink in place of a card.
#   startserver pulse|pipewire DIR   starts it with HOME and XDG_RUNTIME_DIR in
#       DIR, and points the ALSA default (the game's) at it through an ALSA
#       configuration in DIR (ALSA_CONFIG_PATH), so nothing outside DIR changes;
#   record RAW TIMES [SINK [ARGS...]]   records the null sink's output (or
#       SINK's, or what the recorder's ARGS pick) as raw 44100 Hz stereo S16_LE
#       into RAW, with the arrival time of each read in TIMES (stamp);
#   reference RAW TIMES [WRITES]   plays a steady tone into a second null
#       sink, from a client of the server's own at normal priority with 70 ms
#       of buffer, and records that sink: a silence there at the moment of one
#       in the game's recording is the machine's (every client held up at once),
#       not the game's. The tone is louder for the first half of each second of
#       the file, so that the moment each second begins can be found where it
#       is heard; with WRITES (and SOUNDLOG, tests/sound/soundlog.cpp) the
#       client's writes are logged there, so that its own delay from a write
#       to the sound can be set beside the game's. The benchmark's SOUND_REF
#       picks another client: pushN, the same with N ms of buffer; pull,
#       a client the server pulls from in buffers of 256 frames (PULLCLIENT,
#       tests/sound/pullclient.cpp);
#   stoprecord   stops the recorders (and the reference);
#   stopserver   stops the recorder and the server;
#   killserver   kills them (SIGKILL), as a server that crashes goes, and
#       takes its sockets away; startserver with the same DIR starts it again;
#   underruns MS   (pulse) the game's stream's underruns longer than MS, by the
#       server's log: how many, and their milliseconds added up (one still
#       open at the end counts to the log's last line).
# PIPEWIRE_ALSA names PipeWire's ALSA plugin (tools/deps.sh unpacks it without
# installing pipewire-alsa, whose package makes PipeWire every user's default).
srv_pids=() rec_pids=() stamp_pids=()

startserver() {
  srv_kind=$1 srv_dir=$2
  mkdir -p "$srv_dir/home" "$srv_dir/run" "$srv_dir/config"
  chmod 700 "$srv_dir/run"
  export HOME=$srv_dir/home XDG_RUNTIME_DIR=$srv_dir/run XDG_CONFIG_HOME=$srv_dir/config
  export ALSA_CONFIG_PATH=$srv_dir/asound.conf
  unset PULSE_SERVER PIPEWIRE_REMOTE
  case $srv_kind in
    pulse)
      cat > "$srv_dir/default.pa" <<'PA'
load-module module-native-protocol-unix
load-module module-null-sink sink_name=nullsink rate=44100
load-module module-null-sink sink_name=refsink rate=44100
set-default-sink nullsink
PA
      printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$ALSA_CONFIG_PATH"
      # Debug level, timed: the server's own word on each underrun of the game's
      # stream, when it began and when it ended.
      pulseaudio -n -F "$srv_dir/default.pa" --exit-idle-time=-1 --daemonize=no \
        --log-level=debug --log-time=true --log-target=file:"$srv_dir/server.log" 2>/dev/null &
      srv_pids+=($!)
      waitfor "$XDG_RUNTIME_DIR/pulse/native" || return 1
      for _ in $(seq 50); do pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
      return 1 ;;
    pipewire)
      [ -f "${PIPEWIRE_ALSA:-}" ] || { echo "no PipeWire ALSA plugin at '${PIPEWIRE_ALSA:-}' (tools/deps.sh test)" >&2; return 1; }
      mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"
      cat > "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/nullsink.conf" <<'PW'
context.objects = [
  { factory = adapter
    args = { factory.name = support.null-audio-sink node.name = nullsink media.class = Audio/Sink
             audio.position = [ FL FR ] audio.rate = 44100 object.linger = true } }
  { factory = adapter
    args = { factory.name = support.null-audio-sink node.name = refsink media.class = Audio/Sink
             audio.position = [ FL FR ] audio.rate = 44100 object.linger = true } }
]
PW
      cat > "$ALSA_CONFIG_PATH" <<CONF
pcm_type.pipewire { lib "$PIPEWIRE_ALSA" }
pcm.!default { type pipewire }
CONF
      # wireplumber links the game's stream to the sink; it wants a session bus.
      export DBUS_SESSION_BUS_ADDRESS=unix:path=$srv_dir/run/bus
      dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile >"$srv_dir/dbus.log" 2>&1 &
      srv_pids+=($!)
      waitfor "$srv_dir/run/bus" || return 1
      pipewire >"$srv_dir/server.log" 2>&1 &
      srv_pids+=($!)
      waitfor "$XDG_RUNTIME_DIR/pipewire-0" || return 1
      wireplumber >"$srv_dir/wireplumber.log" 2>&1 &
      srv_pids+=($!)
      for _ in $(seq 100); do pw-cli ls Node 2>/dev/null | grep -q 'node.name = "nullsink"' && return 0; sleep 0.1; done
      return 1 ;;
  esac
}

waitfor() {
  for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.05; done
  echo "$1 did not appear" >&2; return 1
}

# The recorder asks for 20 ms, as a listener's card would (SOUND_RECORDER_MS
# for another figure). At a recorder's default of 2 s the null sink renders
# that far ahead whenever the game's stream is briefly gone, so a stream the
# game's ALSA plugin creates again after an underrun is heard only 2 s later.
record() {
  local sink=${3:-nullsink} fifo=$1.fifo rec
  rm -f "$fifo"; mkfifo "$fifo"
  "$STAMP" "$1" "$2" < "$fifo" &
  stamp_pids+=($!)
  case $srv_kind in
    pulse) rec=(parec -d $sink.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=${SOUND_RECORDER_MS:-20} "${@:4}") ;;
    pipewire) rec=(pw-record --target $sink -P '{ stream.capture.sink = true }' --rate 44100 --channels 2
                   --format s16 --latency ${SOUND_RECORDER_MS:-20}ms "${@:4}" -) ;;
  esac
  "${rec[@]}" 2>>"$srv_dir/record.log" > "$fifo" &
  rec_pids+=($!)
}

reference() {
  record "$1" "$2" refsink
  # Half a second is 220 whole periods of 440 Hz: the steps keep the phase.
  sox -n -r 44100 -c 2 -b 16 "$srv_dir/loud.wav" synth 0.5 sine 440 vol 0.25
  sox -n -r 44100 -c 2 -b 16 "$srv_dir/soft.wav" synth 0.5 sine 440 vol 0.125
  sox "$srv_dir/loud.wav" "$srv_dir/soft.wav" "$srv_dir/tone.wav" repeat 59
  local play ms=70 file=$srv_dir/tone.wav
  [[ ${SOUND_REF:-push} =~ ^push([0-9]+)$ ]] && ms=${BASH_REMATCH[1]}
  case $srv_kind in
    pulse) play=(pacat -d refsink --latency-msec=$ms --stream-name=reference) ;;
    # The library's way to the server, its ALSA plugin, in four periods.
    pipewire)
      local us=$((ms * 1000))
      [ "$ms" = 70 ] && us=69660  # three fragments of 1024 frames
      play=(env PIPEWIRE_NODE=refsink aplay -q --buffer-time=$us --period-time=$((us / 4))) ;;
  esac
  [ -n "${3:-}" ] && play=(env LD_PRELOAD="$SOUNDLOG" GOBBLEDOT_WRITELOG="$3" "${play[@]}")
  # A client the server pulls from logs its own buffers.
  [ "${SOUND_REF:-push}" = pull ] && { play=("$PULLCLIENT" "$srv_kind" refsink); file="$file ${3:-/dev/null}"; }
  "${play[@]}" $file 2>>"$srv_dir/record.log" &
  rec_pids+=($!)
}

stoprecord() {
  local p
  for p in "${rec_pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${rec_pids[@]}" "${stamp_pids[@]}"; do wait "$p" 2>/dev/null; done
  rec_pids=() stamp_pids=()
}

stopserver() {
  local p
  stoprecord
  for p in "${srv_pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${srv_pids[@]}"; do wait "$p" 2>/dev/null; done
  srv_pids=()
}

killserver() {
  local p
  for p in "${rec_pids[@]}" "${srv_pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  for p in "${rec_pids[@]}" "${stamp_pids[@]}" "${srv_pids[@]}"; do wait "$p" 2>/dev/null; done
  rec_pids=() stamp_pids=() srv_pids=()
  rm -rf "$XDG_RUNTIME_DIR/pulse" "$XDG_RUNTIME_DIR/pipewire-0" "$XDG_RUNTIME_DIR/pipewire-0.lock" "$srv_dir/run/bus"
}

underruns() {
  [ "$srv_kind" = pulse ] || { echo 0 0; return; }
  awk -v ms="$1" -F'[(|)]' '
    function close_(t) { if ((t - began) * 1000 > ms) { n++; sum += (t - began) * 1000 } began = 0 }
    /^\(/ { now = $2 + 0 }
    /Implicit underrun of .ALSA Playback./ { if (!began) began = now }
    /end of underrun/ && began { close_(now) }
    END { if (began) close_(now); printf "%d %.0f\n", n, sum }' "$srv_dir/server.log"
}
