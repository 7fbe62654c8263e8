// Gobbledot: the sound driver's stream on PipeWire (sound_linux.h), natively:
// the graph's data thread asks for each buffer in the stream's process
// callback, which mixes it there.
#include "sound_linux.h"

#include <cerrno>
#include <cstdio>
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

// These handles are shared by the thread that opens and closes and by the callbacks. A handle
// stays NULL until it is made, so pipewireclose() can undo an open that stopped at any step.
static pw_thread_loop *loop;
static pw_context *context;
static pw_core *core;
static pw_stream *stream;
static spa_hook corehook, streamhook;
// up is set only when an open has succeeded: a failure before that ends the wait in pipewireopen()
// through broken, and a later one goes to serverlost().
static bool up, linked, broken;

static void process(void *)
{
    pw_buffer *b = pw_stream_dequeue_buffer(stream);
    if (!b)
        return;
    spa_data *d = &b->buffer->datas[0];
    if (d->data) {
        // A frame is two 16-bit samples, 4 bytes. With maxsize 8192 there is room for 2048 frames;
        // a request for 1024 lowers that to 1024, and size becomes 4096 bytes. A request of 0
        // names no amount, so the buffer is filled.
        uint32_t frames = d->maxsize / 4;
        if (b->requested && b->requested < frames)
            frames = (uint32_t)b->requested;
        pullsound((int16_t *)d->data, (int)frames);
        d->chunk->offset = 0;
        d->chunk->stride = 4;
        d->chunk->size = frames * 4;
    }
    // A buffer without data goes back too, or the stream would have one fewer to hand out.
    pw_stream_queue_buffer(stream, b);
}

static void streamstate(void *, pw_stream_state, pw_stream_state state, const char *)
{
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
        broken = true;
        if (up)
            serverlost();
    }
    pw_thread_loop_signal(loop, false);
}

// A format agreed is a sink linked: a PipeWire that runs for video alone, or
// without a session manager, never links the stream, and PulseAudio is tried.
static void paramchanged(void *, uint32_t id, const spa_pod *param)
{
    if (id == SPA_PARAM_Format && param) {
        linked = true;
        pw_thread_loop_signal(loop, false);
    }
}

static void coreerror(void *, uint32_t id, int, int res, const char *)
{
    // Only a broken connection counts as a loss here; other errors leave the stream as it is.
    if (id == PW_ID_CORE && res == -EPIPE) {
        broken = true;
        if (up)
            serverlost();
        pw_thread_loop_signal(loop, false);
    }
}

static pw_stream_events streamevents()
{
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = streamstate;
    e.param_changed = paramchanged;
    e.process = process;
    return e;
}

static pw_core_events coreevents()
{
    pw_core_events e{};
    e.version = PW_VERSION_CORE_EVENTS;
    e.error = coreerror;
    return e;
}

bool pipewireopen(int frames)
{
    static bool started;
    static const pw_stream_events sevents = streamevents();
    static const pw_core_events cevents = coreevents();
    if (!started)
        pw_init(NULL, NULL);
    started = true;
    // Cleared for each try, or a loss from the last stream would end this wait at once.
    up = linked = broken = false;
    loop = pw_thread_loop_new("gobbledot-sound", NULL);
    if (!loop)
        return false;
    context = pw_context_new(pw_thread_loop_get_loop(loop), NULL, 0);
    bool ok = context && pw_thread_loop_start(loop) == 0;
    if (ok) {
        // The loop's thread already runs, so its callbacks are held off by this lock until the
        // wait below lets it go.
        pw_thread_loop_lock(loop);
        core = pw_context_connect(context, NULL, 0);
        ok = core != NULL;
        if (ok) {
            pw_core_add_listener(core, &corehook, &cevents, NULL);
            char latency[32];
            // A fraction of a second: 1024 frames give "1024/44100", about 23 ms.
            snprintf(latency, sizeof latency, "%d/%d", frames, soundrate);
            stream = pw_stream_new(core, "Gobbledot",
                                   pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                                                     PW_KEY_MEDIA_ROLE, "Game", PW_KEY_APP_NAME, "Gobbledot",
                                                     PW_KEY_NODE_LATENCY, latency, NULL));
            ok = stream != NULL;
        }
        if (ok) {
            pw_stream_add_listener(stream, &streamhook, &sevents, NULL);
            uint8_t pod[1024];
            spa_pod_builder b;
            spa_pod_builder_init(&b, pod, sizeof pod);
            spa_audio_info_raw info{};
            info.format = SPA_AUDIO_FORMAT_S16_LE;
            info.rate = soundrate;
            info.channels = 2;
            info.position[0] = SPA_AUDIO_CHANNEL_FL;
            info.position[1] = SPA_AUDIO_CHANNEL_FR;
            const spa_pod *params[1] = {spa_format_audio_raw_build(&b, SPA_PARAM_EnumFormat, &info)};
            ok = pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                                   (pw_stream_flags)(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                     PW_STREAM_FLAG_RT_PROCESS),
                                   params, 1) == 0;
        }
        // A second at most for the server to link the stream to a sink.
        timespec deadline;
        // The deadline is fixed once, so wakes for other state changes do not lengthen the wait.
        pw_thread_loop_get_time(loop, &deadline, 1000000000LL);
        while (ok && !linked && !broken && pw_thread_loop_timed_wait_full(loop, &deadline) == 0) {
        }
        ok = ok && linked && !broken;
        // Set under the lock: a loss on the loop's thread is either seen in broken above or finds
        // up true and is reported.
        up = ok;
        pw_thread_loop_unlock(loop);
    }
    // Closed only after the unlock, since stopping the loop waits for its thread, which may need
    // the lock.
    if (!ok)
        pipewireclose();
    return ok;
}

void pipewireclose()
{
    if (!loop)
        return;
    // Cleared first, so state changes during the teardown are not reported as a loss.
    up = false;
    pw_thread_loop_stop(loop);
    // Users go before what they use: stream, core, context, then the loop, which streamstate()
    // still signals.
    if (stream)
        pw_stream_destroy(stream);
    if (core)
        pw_core_disconnect(core);
    if (context)
        pw_context_destroy(context);
    pw_thread_loop_destroy(loop);
    loop = NULL;
    context = NULL;
    core = NULL;
    stream = NULL;
}
