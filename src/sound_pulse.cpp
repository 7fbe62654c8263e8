// Gobbledot: the sound driver's stream on PulseAudio (sound_linux.h), through
// its asynchronous API: the server's write requests come on the client
// library's own thread, which mixes each one as it comes.
#include "sound_linux.h"

#include <ctime>
#include <pulse/pulseaudio.h>

static pa_threaded_mainloop *loop;
static pa_context *context;
static pa_stream *stream;
static bool up;  // the stream played: its loss is reported

static void contextstate(pa_context *c, void *)
{
    if (up && !PA_CONTEXT_IS_GOOD(pa_context_get_state(c)))
        serverlost();
}

static void streamstate(pa_stream *s, void *)
{
    if (up && !PA_STREAM_IS_GOOD(pa_stream_get_state(s)))
        serverlost();
}

static void streamwrite(pa_stream *s, size_t bytes, void *)
{
    while (bytes >= 4) {
        void *data;
        size_t n = bytes;
        if (pa_stream_begin_write(s, &data, &n) < 0 || n < 4)
            return;
        n -= n % 4;
        pullsound((int16_t *)data, (int)(n / 4));
        if (pa_stream_write(s, data, n, NULL, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= n;
    }
}

static long long monotonic()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The loop's lock let go for a millisecond, for its thread to go on; false
// once two seconds have passed since the open began (a server that took the
// connection and never answered: stopped, or hung).
static bool waited(long long since)
{
    pa_threaded_mainloop_unlock(loop);
    timespec ms = {0, 1000000};
    nanosleep(&ms, NULL);
    pa_threaded_mainloop_lock(loop);
    return monotonic() - since < 2000000000LL;
}

bool pulseopen(int frames)
{
    long long since = monotonic();
    loop = pa_threaded_mainloop_new();
    if (!loop)
        return false;
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Gobbledot");
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
    context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), "Gobbledot", props);
    pa_proplist_free(props);
    bool ok = context && pa_threaded_mainloop_start(loop) == 0;
    if (ok) {
        pa_threaded_mainloop_lock(loop);
        pa_context_set_state_callback(context, contextstate, NULL);
        ok = pa_context_connect(context, NULL, PA_CONTEXT_NOAUTOSPAWN, NULL) == 0;
        while (ok && pa_context_get_state(context) != PA_CONTEXT_READY)
            ok = PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) && waited(since);
        if (ok) {
            pa_sample_spec format = {PA_SAMPLE_S16LE, (uint32_t)soundrate, 2};
            stream = pa_stream_new(context, "Gobbledot", &format, NULL);
            ok = stream != NULL;
        }
        if (ok) {
            // The whole queue FRAMES long, asked for a quarter at a time.
            pa_buffer_attr attr;
            attr.maxlength = (uint32_t)-1;
            attr.tlength = (uint32_t)frames * 4;
            attr.prebuf = (uint32_t)-1;
            attr.minreq = (uint32_t)frames;
            attr.fragsize = (uint32_t)-1;
            pa_stream_set_state_callback(stream, streamstate, NULL);
            pa_stream_set_write_callback(stream, streamwrite, NULL);
            ok = pa_stream_connect_playback(stream, NULL, &attr, PA_STREAM_ADJUST_LATENCY, NULL, NULL) == 0;
            while (ok && pa_stream_get_state(stream) != PA_STREAM_READY)
                ok = PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) && waited(since);
        }
        up = ok;
        pa_threaded_mainloop_unlock(loop);
    }
    if (!ok)
        pulseclose();
    return ok;
}

void pulseclose()
{
    if (!loop)
        return;
    up = false;
    pa_threaded_mainloop_stop(loop);
    if (stream) {
        pa_stream_set_state_callback(stream, NULL, NULL);
        pa_stream_set_write_callback(stream, NULL, NULL);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
    if (context) {
        pa_context_set_state_callback(context, NULL, NULL);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_threaded_mainloop_free(loop);
    loop = NULL;
    context = NULL;
    stream = NULL;
}
