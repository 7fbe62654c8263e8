// The game's song load: its check, the library's reader, then the song played
// looped, as the game plays it, through the library's own synthesiser: to its
// end, on into its second time round, and for ten seconds of the song at
// least, but no more of it than 2^20 of the player's quickest calls cover. The
// fuzzer is the player's timer: it calls the player at once instead of when it
// is due, and counts the time each call stands for, so a song plays in no
// time, and one that would keep the timer from ever leaving a call takes for
// ever here too: a time-out. GOBBLEDOT_PATCHES names the synthesiser's patch
// list.
#pragma once

#include "fuzzfile.h"

#include <string>

static void (*player)(void);
static long interval;  // the time the player asked to be called after, in timer units
static int stillinstall(void (*proc)(void), long speed) { player = proc; interval = speed; return 0; }
static void stillremove(void (*proc)(void)) { if (player == proc) player = NULL; }
static void stillexit() {}

// Events the player met in one call, and end-of-track events in all.
static long events, ends;
static void msg(int, int, int) { events++; }
static void sysex(const unsigned char *, int) { events++; }
static void meta(int type, const unsigned char *, int) { events++; ends += type == 0x2f; }

// A sound card of the fuzzer's own: the library's silent driver, but with
// voices, which the synthesiser takes its notes from.
static DIGI_DRIVER quiet;
static int quietinit(int, int voices) { quiet.voices = voices; return 0; }
static _DRIVER_INFO quietlist[] = {{AL_ID('Q', 'U', 'I', 'E'), &quiet, TRUE}, {0, NULL, 0}};
static _DRIVER_INFO *quietdrivers() { return quietlist; }

static int soundstart()
{
    fuzzstart();
    static TIMER_DRIVER still;
    still.ascii_name = "immediate";
    still.exit = stillexit;
    still.install_int = stillinstall;
    still.remove_int = stillremove;
    timer_driver = &still;

    if (install_sound(DIGI_NONE, MIDI_NONE, NULL) != 0)
        abort();
    quiet = *digi_driver;
    remove_sound();
    quiet.id = quietlist[0].id;
    quiet.ascii_name = "quiet";
    quiet.init = quietinit;
    // The system with no display lists no sound drivers of its own: the
    // library's list beside it holds the synthesiser.
    system_driver->digi_drivers = quietdrivers;
    system_driver->midi_drivers = NULL;

    const char *patches = getenv("GOBBLEDOT_PATCHES");
    if (!patches)
        abort();
    static std::string cfg = std::string("[sound]\npatches = ") + patches + "\n";
    override_config_data(cfg.c_str(), (int)cfg.size());
    if (install_sound(quiet.id, MIDI_DIGMID, NULL) != 0 || midi_driver->id != MIDI_DIGMID) {
        fprintf(stderr, "no synthesiser: %s\n", allegro_error);
        abort();
    }
    midi_msg_callback = msg;
    midi_sysex_callback = sysex;
    midi_meta_callback = meta;
    return 1;
}

static void playsong(const char *file)
{
    static int started = soundstart();
    (void)started;
    if (fuzzchecked() && songfault(file))
        return;
    MIDI *song = load_midi(file);
    if (!song)
        return;
    int tracks = 0;
    for (int t = 0; t < MIDI_TRACKS; t++)
        tracks += song->track[t].data != NULL;
    ends = 0;
    play_midi(song, TRUE);
    // The player counts the song's beats one by one, up to some two thousand
    // a second of the song at the quickest tempo it takes. A player's timer
    // calls it as the song falls due, which is little work a second; but one
    // call here may stand for weeks of a song of long waits, and a song of
    // years, played twice, takes hours. So the song plays no further than
    // 2^20 of the player's quickest calls, a fortieth of a second each, take
    // (seven hours), and no call is made that would go past that.
    const long most = (1L << 20) * BPS_TO_TIMER(40);
    for (long heard = 0; player && (ends <= tracks || heard < 10 * TIMERS_PER_SECOND) && interval <= most - heard;) {
        heard += interval;
        events = 0;
        player();
        // The check lets no more than 1024 events fall due at once; twice that
        // leaves room for the player's rounding.
        if (fuzzchecked() && events > 2048) {
            fprintf(stderr, "the player met %ld events in one call\n", events);
            abort();
        }
    }
    stop_midi();
    destroy_midi(song);
}
