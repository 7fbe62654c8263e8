// Gobbledot: a hero, a flower, hearts and four bouncing balls.
// The entry, the one-time start-up and the shutdown.
#include "gobbledot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

BITMAP *character, *ball1, *ball2, *ball3, *ball4, *rose, *heart, *buffer;
SAMPLE *hit, *gotit, *boing, *cheer;
MIDI *music;

static void nographics()
{
    const char *why = allegro_error[0] ? allegro_error : "the library could not start (no display?)";
    allegro_message("Couldn't set gfx mode: %s\n", why);
    exit(1);
}

// Every asset is needed for play: a missing or unreadable one ends the run
// with a message that says which file and where it was looked for, and why
// it was refused when there is more to say. The text goes to the library's
// message box as it is: allegro_message() would cut it at 4096 bytes, and a
// folder's name alone may be that long.
static void *need(void *asset, const char *file, const char *why)
{
    if (!asset) {
        char *dir = workfolder();
        const char *where = dir ? dir : "", *more = why && why[0] ? why : "";
        size_t size = strlen(file) + strlen(where) + strlen(more) + 32;
        char *text = (char *)malloc(size);
        if (text) {
            snprintf(text, size, "Couldn't load %s from %s%s%s\n", file, where, more[0] ? ": " : "", more);
            if (system_driver && system_driver->message)
                system_driver->message(text);
            else
                fputs(text, stdout);
        }
        free(text);
        free(dir);
        exit(1);
    }
    return asset;
}

// The library's readers trust the files they read (checks.cpp): a file that
// is not of a plain form is refused unread.
static SAMPLE *needsample(const char *file)
{
    const char *why = samplefault(file);
    return (SAMPLE *)need(why ? NULL : load_sample(file), file, why);
}

static MIDI *needsong(const char *file)
{
    const char *why = songfault(file);
    return (MIDI *)need(why ? NULL : load_midi(file), file, why);
}

// No sprite is larger than the window.
static BITMAP *needbitmap(const char *file)
{
    const char *why = bitmapfault(file, SCREEN_W, SCREEN_H);
    return (BITMAP *)need(why ? NULL : load_bitmap(file, NULL), file, why);
}

// The library's sound settings, given in memory before the sound starts (one
// override holds them all: a second would replace the first). Beside the patch
// list, a setting the player's own allegro.cfg makes is left to it.
//   The library's own synthesiser plays the song from a patch list given by
// a path (a bare name is looked for elsewhere). A "patches.cfg" beside the
// assets (the build writes one for freepats) names it, as a path in the
// working folder: the library holds the list's path in 1024 bytes, which a
// folder's whole name may pass. Without one the song stays silent.
//   Where the library's ALSA driver plays (on Linux with no sound server: the
// game's own driver plays through the server, sound_linux.cpp), four
// fragments of 1024 frames rather than the library's five: an effect is
// heard sooner (93 ms of sound queued, not 116). Of the settings measured
// beside a plain client of the same server, with every core busy and on two
// cores of its own (docs/platforms.md, the ALSA driver's grid), it fell
// silent where the plain client played on least often. Shorter ones (four or three of 768, down to
// four of 512) were heard 20-56 ms sooner but broke up more often: the
// library's thread writes at most one fragment a pass, so a short fragment
// makes up little of a late wake.
//   Headroom: the song and all four effects at once stay below full scale
// (the song alone peaks near it at full volume).
static void soundsettings()
{
    static char cfg[1400];
    static const char *const defaults[][2] = {
        {"alsa_fragsize", "1024"}, {"alsa_numfrags", "4"},
        {"digi_volume", "92"},
    };
    int len = snprintf(cfg, sizeof cfg, "[sound]\n");
    if (access("patches.cfg", R_OK) == 0)
        len += snprintf(cfg + len, sizeof cfg - len, "patches = ./patches.cfg\n");
    for (const auto &kv : defaults)
        if (!get_config_string("sound", kv[0], NULL) && len < (int)sizeof cfg)
            len += snprintf(cfg + len, sizeof cfg - len, "%s = %s\n", kv[0], kv[1]);
    if (len > 0 && len < (int)sizeof cfg)
        override_config_data(cfg, len);
}

void setup()
{
    platformstart();
    if (allegro_init() != 0)
        nographics();
    platformmessages();
    startquit();
    if (install_keyboard() != 0 || install_timer() != 0)
        nographics();

    soundsettings();
    platformsound();
    // No sound card or synthesiser: play on in silence.
    if (install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, NULL) != 0 &&
        install_sound(DIGI_AUTODETECT, MIDI_NONE, NULL) != 0)
        install_sound(DIGI_NONE, MIDI_NONE, NULL);

    hit = needsample("ouch.wav");
    gotit = needsample("applause.wav");
    boing = needsample("boing.wav");
    cheer = needsample("cheer.wav");
    music = needsong("tunex.mid");

    beforewindow();
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, windoww, windowh, 0, 0) < 0)
        nographics();
    platformwindow();
    startretrace();
    startkeywait();

    buffer = create_bitmap(SCREEN_W, SCREEN_H);

    // Four loads of one file: each ball has a bitmap of its own.
    character = needbitmap("gobbledot.bmp");
    ball1 = needbitmap("ball.bmp");
    ball2 = needbitmap("ball.bmp");
    ball3 = needbitmap("ball.bmp");
    ball4 = needbitmap("ball.bmp");
    rose = needbitmap("flower.bmp");
    heart = needbitmap("heart.bmp");

    clear_bitmap(screen);
}

// A stream closed mid-wave ends in a step, heard as a click (PulseAudio drops
// what is queued at once). So the sound fades out first, the window already
// gone (hidewindow()), and the library mixes silence through its whole queue,
// and a fragment more, before it closes. A ramp on each voice would not hold the song's notes, whose
// synthesiser sets their volumes itself, so the fade lowers the master volume,
// which the mixer takes up at each fragment: a step a fragment, along a curve
// that falls by a quarter at most and ever less towards silence, the last
// steps tiny. The song stops once silent: sooner, it would cut its notes off.
// The fade takes about a fifth of a second whatever the fragments, so that
// with the queue's silence a quit still ends the program within half a second.
static void fadeout()
{
    if (!digi_driver || digi_driver->id == DIGI_NONE)
        return;
    int volume, rate = get_mixer_frequency() > 0 ? get_mixer_frequency() : 44100;
    // DirectSound's driver names its whole buffer (some 190 ms), which it
    // mixes a kilobyte at a time: a step of a fragment's length at most.
    int bufms = (digi_driver->buffer_size ? digi_driver->buffer_size() : 1024) * 1000 / rate;
    int fragms = MIN(bufms + 1, 25);
    const int steps = MID(4, 200 / fragms, 20);
    get_volume(&volume, NULL);
    if (volume < 0)
        volume = 255;
    for (int step = steps - 1; step >= 0; step--) {
        set_volume(volume * step * step / (steps * steps), -1);
        rest(fragms);
    }
    midi_pause();
    // The library's ALSA driver holds its fragments and one more. A driver
    // that names the whole of what it holds as its buffer holds no more than
    // that (on Linux the game's own: the server's short queue and one of the
    // mixer's fragments).
    int queuems = (get_config_int("sound", "alsa_numfrags", 5) + 1) * fragms;
    if (digi_driver->id != AL_ID('A', 'L', 'S', 'A'))
        queuems = MIN(queuems, bufms + fragms);
    rest(queuems);
}

void shutdown()
{
    stopretrace();
    hidewindow();
    fadeout();
    allegro_exit();
    endquit();
}

int main()
{
    setup();
    allegro_message(welcometext);
    initgame();
    gameloop();
    return 0;
}
END_OF_MAIN()
