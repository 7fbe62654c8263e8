// pullclient pulse|pipewire SINK WAV LOG: a plain client that the sound
// server pulls from, beside the game (server.sh's reference with
// SOUND_REF=pull): it plays WAV (16-bit stereo at 44100 Hz) into SINK in
// buffers of 256 frames asked for by the server's own thread, and writes the
// time (ns) and frames of each to LOG, one "NS FRAMES" a line, as soundlog.cpp
// logs a pushing client's writes. It ends with the file.
#include <pipewire/pipewire.h>
#include <pulse/pulseaudio.h>
#include <spa/param/audio/format-utils.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <vector>

// Loads the samples of a WAV into memory, then plays them through a PulseAudio or PipeWire stream
// that asks for each buffer. main() fills tone and opens logto before pulse() or pipewire()
// connects, since the callbacks use both without a lock. From then on pulsewrite() or process()
// runs on a thread of the library and hands the server's buffer to fill(), which moves at forward
// and logs the request. The main thread only sleeps until fill() sets done, then stops the loop.
static std::vector<char> tone;
static size_t at;
static FILE *logto;
static std::atomic<bool> done;

static long long monotonic()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// FRAMES of the tone into OUT, silence after its end.
static void fill(void *out, size_t frames)
{
    // A frame is 4 bytes. With 100 frames left, a request for 256 gives bytes = 1024 and n = 400,
    // so 624 bytes of silence follow; once the tone is used up, n is 0.
    size_t bytes = frames * 4, n = std::min(bytes, tone.size() - at);
    memcpy(out, tone.data() + at, n);
    memset((char *)out + n, 0, bytes - n);
    at += n;
    fprintf(logto, "%lld %zu\n", monotonic(), frames);
    fflush(logto);
    if (at >= tone.size())
        done = true;
}

static void pulsewrite(pa_stream *s, size_t bytes, void *)
{
    void *data;
    size_t n = bytes;
    // n goes in as the size asked for and comes back as the room in the library's buffer, which
    // may be less.
    if (pa_stream_begin_write(s, &data, &n) == 0 && n >= 4) {
        n -= n % 4;
        fill(data, n / 4);
        pa_stream_write(s, data, n, NULL, 0, PA_SEEK_RELATIVE);
    }
}

static int pulse(const char *sink)
{
    pa_threaded_mainloop *loop = pa_threaded_mainloop_new();
    pa_context *c = pa_context_new(pa_threaded_mainloop_get_api(loop), "pullclient");
    pa_context_connect(c, NULL, PA_CONTEXT_NOAUTOSPAWN, NULL);
    pa_threaded_mainloop_start(loop);
    for (;;) {
        // The loop's thread changes the state, so it is read under the lock, which is let go
        // before the sleep so that connecting can go on.
        pa_threaded_mainloop_lock(loop);
        pa_context_state_t st = pa_context_get_state(c);
        pa_threaded_mainloop_unlock(loop);
        if (st == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(st))
            return 1;
        usleep(1000);
    }
    pa_threaded_mainloop_lock(loop);
    pa_sample_spec format = {PA_SAMPLE_S16LE, 44100, 2};
    pa_stream *s = pa_stream_new(c, "pullclient", &format, NULL);
    // Sizes are in bytes, and -1 leaves a field to the server: a target of 512 frames queued
    // (about 11.6 ms), asked for in steps of at least 256.
    pa_buffer_attr attr = {(uint32_t)-1, 512 * 4, (uint32_t)-1, 256 * 4, (uint32_t)-1};
    pa_stream_set_write_callback(s, pulsewrite, NULL);
    pa_stream_connect_playback(s, sink, &attr, PA_STREAM_ADJUST_LATENCY, NULL, NULL);
    pa_threaded_mainloop_unlock(loop);
    while (!done)
        usleep(10000);
    // The last frames are still queued when done is set; this gives them time to play.
    usleep(200000);
    pa_threaded_mainloop_stop(loop);
    return 0;
}

static pw_stream *stream;

static void process(void *)
{
    pw_buffer *b = pw_stream_dequeue_buffer(stream);
    if (!b)
        return;
    spa_data *d = &b->buffer->datas[0];
    uint32_t frames = d->maxsize / 4;
    // A requested of 0 means no suggestion, and the whole buffer is filled.
    if (b->requested && b->requested < frames)
        frames = (uint32_t)b->requested;
    if (d->data) {
        fill(d->data, frames);
        d->chunk->offset = 0;
        d->chunk->stride = 4;
        d->chunk->size = frames * 4;
    }
    // A dequeued buffer goes back even if it had no memory to fill.
    pw_stream_queue_buffer(stream, b);
}

static int pipewire(const char *sink)
{
    pw_init(NULL, NULL);
    pw_thread_loop *loop = pw_thread_loop_new("pullclient", NULL);
    static pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.process = process;
    stream = pw_stream_new_simple(pw_thread_loop_get_loop(loop), "pullclient",
                                  pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                                                    PW_KEY_NODE_LATENCY, "256/44100", PW_KEY_TARGET_OBJECT, sink,
                                                    NULL),
                                  &events, NULL);
    uint8_t pod[1024];
    spa_pod_builder b;
    spa_pod_builder_init(&b, pod, sizeof pod);
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_S16_LE;
    info.rate = 44100;
    info.channels = 2;
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
    const spa_pod *params[1] = {spa_format_audio_raw_build(&b, SPA_PARAM_EnumFormat, &info)};
    pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                      (pw_stream_flags)(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                        PW_STREAM_FLAG_RT_PROCESS),
                      params, 1);
    // Started only after the stream is set up, so the calls above need no lock.
    pw_thread_loop_start(loop);
    while (!done)
        usleep(10000);
    usleep(200000);
    pw_thread_loop_stop(loop);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    FILE *f = fopen(argv[3], "rb");
    logto = fopen(argv[4], "w");
    if (!f || !logto)
        return 1;
    // The WAV's data chunk: its samples follow the 8 bytes that head it.
    std::vector<char> all;
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
        all.insert(all.end(), buf, buf + n);
    for (size_t i = 12; i + 8 <= all.size();) {
        uint32_t len;
        memcpy(&len, &all[i + 4], 4);
        if (!memcmp(&all[i], "data", 4)) {
            tone.assign(all.begin() + (long)i + 8, all.begin() + (long)std::min(all.size(), i + 8 + len));
            break;
        }
        // Chunks are padded to even lengths: one of 5 bytes at 12 puts the next at 26.
        i += 8 + len + (len & 1);
    }
    if (tone.empty())
        return 1;
    return strcmp(argv[1], "pulse") == 0 ? pulse(argv[2]) : pipewire(argv[2]);
}
