// LD_PRELOAD into the game: writes the monotonic time (ns) of every play_sample
// call, one a line, to the file named by GOBBLEDOT_SOUNDLOG, so that a test can
// find each effect in a recording of the sound server.
// With GOBBLEDOT_WRITELOG, into the game or a plain client of the server: the
// time of every write of sound to ALSA (snd_pcm_writei), to PulseAudio
// (pa_stream_write) or to PipeWire (pw_stream_queue_buffer, a buffer the
// server asked for filled) and the frames it took (16-bit stereo), one "NS FRAMES" a
// line. From these a test knows when each frame was handed over, and the
// longest time between two writes is how close a stream came to running dry.
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <ctime>

// Only the shapes of the calls are needed here, written out: no library's
// headers.
struct snd_pcm_t;
struct pa_stream;
using writei_t = long (*)(snd_pcm_t *, const void *, unsigned long);
using pawrite_t = int (*)(pa_stream *, const void *, size_t, void (*)(void *), long long, int);
using play_t = int (*)(const void *, int, int, int, int);
// PipeWire's buffer as far as the size of its first block of data.
struct spa_chunk { uint32_t offset, size; int32_t stride, flags; };
struct spa_data { uint32_t type, flags; int64_t fd; uint32_t mapoffset, maxsize; void *data; spa_chunk *chunk; };
struct spa_buffer { uint32_t n_metas, n_datas; void *metas; spa_data *datas; };
struct pw_buffer { spa_buffer *buffer; };
struct pw_stream;
using queue_t = int (*)(pw_stream *, pw_buffer *);

static long long monotonic()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The game's ALSA is loaded by the library's sound module, PulseAudio's client
// library by ALSA's plugin, both out of the program's own scope: found in the
// library already loaded when the first call comes.
static void *next(const char *name, const char *lib)
{
    void *f = dlsym(RTLD_NEXT, name);
    void *h = f ? NULL : dlopen(lib, RTLD_NOW | RTLD_NOLOAD);
    return f ? f : h ? dlsym(h, name) : NULL;
}

static FILE *logto(const char *var)
{
    return getenv(var) ? fopen(getenv(var), "w") : NULL;
}

// PulseAudio's ALSA plugin writes to the server inside snd_pcm_writei: that
// write is counted once, as the ALSA one.
static thread_local bool inalsa;

static void wrote(long frames)
{
    static FILE *log = logto("GOBBLEDOT_WRITELOG");
    if (log && frames > 0) {
        fprintf(log, "%lld %ld\n", monotonic(), frames);
        fflush(log);
    }
}

extern "C" int play_sample(const void *spl, int vol, int pan, int freq, int loop)
{
    static play_t real = (play_t)dlsym(RTLD_NEXT, "play_sample");
    static FILE *log = logto("GOBBLEDOT_SOUNDLOG");
    if (log) {
        fprintf(log, "%lld\n", monotonic());
        fflush(log);
    }
    return real(spl, vol, pan, freq, loop);
}

extern "C" long snd_pcm_writei(snd_pcm_t *pcm, const void *buf, unsigned long frames)
{
    static writei_t real = (writei_t)next("snd_pcm_writei", "libasound.so.2");
    inalsa = true;
    long n = real(pcm, buf, frames);
    inalsa = false;
    wrote(n);
    return n;
}

extern "C" int pa_stream_write(pa_stream *s, const void *data, size_t bytes, void (*done)(void *),
                               long long offset, int seek)
{
    static pawrite_t real = (pawrite_t)next("pa_stream_write", "libpulse.so.0");
    int r = real(s, data, bytes, done, offset, seek);
    if (r == 0 && !inalsa)
        wrote((long)(bytes / 4));
    return r;
}

extern "C" int pw_stream_queue_buffer(pw_stream *s, pw_buffer *b)
{
    static queue_t real = (queue_t)next("pw_stream_queue_buffer", "libpipewire-0.3.so.0");
    long frames = b && b->buffer && b->buffer->n_datas ? b->buffer->datas[0].chunk->size / 4 : 0;
    // PipeWire's ALSA plugin queues on its own thread what snd_pcm_writei
    // took, which is counted already.
    Dl_info caller;
    bool plugin = dladdr(__builtin_return_address(0), &caller) && caller.dli_fname &&
                  strstr(caller.dli_fname, "pcm_pipewire");
    int r = real(s, b);
    if (r == 0 && !plugin)
        wrote(frames);
    return r;
}
