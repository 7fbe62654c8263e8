// Gobbledot: the game's digital sound driver, in the library's driver
// interface, on the desktop's sound server. The library's own ALSA driver
// writes from its background thread, one fragment a 10 ms pass at most, so it
// needs a long queue to play on under load, and effects are heard late. Here
// the server pulls instead: its thread asks for each buffer as it needs it and
// the library's mixer mixes it there and then, so the queue can be short.
// PipeWire is taken natively where it runs, PulseAudio through its
// asynchronous API where it runs; elsewhere the driver is not detected and
// the library's ALSA driver plays as before.
//   The mixer guards its voices with its own lock, as when the library's
// drivers mix from their thread: play_sample from the game's thread and the
// song's notes from the timer's meet the server's thread there. Two mixes at
// once would share the mixer's buffer, so one lock of ours keeps them apart.
//   When the server goes away, a thread of the driver's own mixes on into
// nowhere at the sound's pace (the song goes on where it would be, effects
// end) and tries the servers again once a second, never on the game's thread.
#include "gobbledot.h"
#include "sound_linux.h"

#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h>
#include <cstring>
#include <ctime>
#include <pthread.h>

#define DIGI_SERVER AL_ID('G', 'S', 'R', 'V')

static const int fragment = 256;    // frames the mixer mixes at once: 5.8 ms
static int16_t mixed[fragment * 2];
static int unread;                  // frames of `mixed` not yet handed over
static bool mixing;                 // the mixer is set up
static pthread_mutex_t mixlock = PTHREAD_MUTEX_INITIALIZER;

// 0 none, 1 PipeWire, 2 PulseAudio: the server the stream is open on.
static int server;
static int queued;                  // frames the server is asked to hold
static bool lost, stopping, keeping;
static pthread_mutex_t statelock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t wake = PTHREAD_COND_INITIALIZER;
static pthread_t keeper;

void pullsound(int16_t *out, int frames)
{
    pthread_mutex_lock(&mixlock);
    while (frames > 0) {
        if (!unread) {
            if (mixing)
                _mix_some_samples((uintptr_t)mixed, 0, TRUE);
            else
                memset(mixed, 0, sizeof mixed);
            unread = fragment;
        }
        int n = MIN(unread, frames);
        memcpy(out, mixed + 2 * (fragment - unread), (size_t)n * 4);
        out += 2 * n;
        frames -= n;
        unread -= n;
    }
    pthread_mutex_unlock(&mixlock);
}

void serverlost()
{
    pthread_mutex_lock(&statelock);
    lost = true;
    pthread_cond_signal(&wake);
    pthread_mutex_unlock(&statelock);
}

// A player's [sound] server = pulse (or pipewire) tries that one only.
static bool openserver()
{
    const char *only = get_config_string("sound", "server", "");
    if (strcmp(only, "pulse") != 0 && pipewireopen(queued))
        server = 1;
    else if (strcmp(only, "pipewire") != 0 && pulseopen(queued))
        server = 2;
    else
        server = 0;
    return server != 0;
}

static void closeserver()
{
    if (server == 1)
        pipewireclose();
    else if (server == 2)
        pulseclose();
    server = 0;
}

static long long monotonic()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// While no server plays: a fragment mixed each fragment's time, and a server
// tried once a second (a failed try takes a few milliseconds; the frames'
// thread never waits for it).
static void *keep(void *)
{
    static int16_t nowhere[fragment * 2];
    const long long step = 1000000000LL * fragment / soundrate;
    pthread_mutex_lock(&statelock);
    while (!stopping) {
        if (!lost) {
            pthread_cond_wait(&wake, &statelock);
            continue;
        }
        pthread_mutex_unlock(&statelock);
        closeserver();
        long long next = monotonic(), retry = next + 1000000000LL;
        bool back = false;
        while (!back) {
            pthread_mutex_lock(&statelock);
            bool stop = stopping;
            pthread_mutex_unlock(&statelock);
            if (stop)
                break;
            pullsound(nowhere, fragment);
            next += step;
            long long now = monotonic();
            if (now - next > 100000000LL)
                next = now;  // held up: go on from now rather than catch up
            if (now >= retry) {
                back = openserver();
                retry = monotonic() + 1000000000LL;
            }
            long long wait = next - monotonic();
            if (!back && wait > 0) {
                timespec ts = {(time_t)(wait / 1000000000LL), (long)(wait % 1000000000LL)};
                nanosleep(&ts, NULL);
            }
        }
        pthread_mutex_lock(&statelock);
        if (back)
            lost = false;
    }
    pthread_mutex_unlock(&statelock);
    return NULL;
}

// The buffer the server holds: [sound] server_frames, or the game's choice
// (docs/platforms.md has the grid it was picked from).
static int queuedframes()
{
    return MID(fragment, get_config_int("sound", "server_frames", 512), 8192);
}

static int serverdetect(int input)
{
    if (input)
        return FALSE;
    queued = queuedframes();
    return server || openserver();
}

static int serverinit(int input, int voices);
static void serverexit(int input);

static int serverbuffer()
{
    return queued + fragment;
}

static DIGI_DRIVER digi_server = {
    DIGI_SERVER, empty_string, empty_string, "Sound server",
    0, 0, MIXER_MAX_SFX, MIXER_DEF_SFX,
    serverdetect, serverinit, serverexit, NULL, NULL,
    NULL, NULL, serverbuffer,
    _mixer_init_voice, _mixer_release_voice, _mixer_start_voice, _mixer_stop_voice, _mixer_loop_voice,
    _mixer_get_position, _mixer_set_position,
    _mixer_get_volume, _mixer_set_volume, _mixer_ramp_volume, _mixer_stop_volume_ramp,
    _mixer_get_frequency, _mixer_set_frequency, _mixer_sweep_frequency, _mixer_stop_frequency_sweep,
    _mixer_get_pan, _mixer_set_pan, _mixer_sweep_pan, _mixer_stop_pan_sweep,
    _mixer_set_echo, _mixer_set_tremolo, _mixer_set_vibrato,
    0, 0, 0, 0, NULL, NULL, NULL, NULL,
};

static int serverinit(int input, int voices)
{
    if (input || (!server && !serverdetect(FALSE)))
        return -1;
    _sound_bits = 16;
    _sound_stereo = TRUE;
    _sound_freq = soundrate;
    digi_server.voices = voices;
    pthread_mutex_lock(&mixlock);
    int failed = _mixer_init(fragment * 2, soundrate, TRUE, TRUE, &digi_server.voices);
    mixing = !failed;
    unread = 0;
    pthread_mutex_unlock(&mixlock);
    if (failed) {
        closeserver();
        return -1;
    }
    lost = stopping = false;
    keeping = pthread_create(&keeper, NULL, keep, NULL) == 0;
    return 0;
}

static void serverexit(int input)
{
    (void)input;
    pthread_mutex_lock(&statelock);
    stopping = true;
    pthread_cond_signal(&wake);
    pthread_mutex_unlock(&statelock);
    if (keeping)
        pthread_join(keeper, NULL);
    keeping = false;
    closeserver();
    pthread_mutex_lock(&mixlock);
    mixing = false;
    _mixer_exit();
    pthread_mutex_unlock(&mixlock);
}

void registersound()
{
    _unix_register_digi_driver(DIGI_SERVER, &digi_server, TRUE, TRUE);
}
