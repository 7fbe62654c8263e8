// The game's song load: its check, the library's reader, then the song played
// looped, as the game plays it, through the library's own synthesiser: to its
// end and on into its second time round. A timer of the fuzzer's own calls the
// player at once instead of when it is due, so a song plays in no time.
// GOBBLEDOT_PATCHES names the synthesiser's patch list.
#include "fuzzfile.h"

#include <string>

static void (*player)(void);
static int stillinstall(void (*proc)(void), long) { player = proc; return 0; }
static void stillremove(void (*proc)(void)) { if (player == proc) player = NULL; }
static void stillexit() {}

static int ends;  // end-of-track events met
static void meta(int type, const unsigned char *, int) { ends += type == 0x2f; }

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
    midi_meta_callback = meta;
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = soundstart();
    (void)started;
    const char *file = fuzzfile(data, size, "mid");
    if (fuzzchecked() && !plainsong(file))
        return 0;
    MIDI *song = load_midi(file);
    if (!song)
        return 0;
    int tracks = 0;
    for (int t = 0; t < MIDI_TRACKS; t++)
        tracks += song->track[t].data != NULL;
    ends = 0;
    play_midi(song, TRUE);
    for (long calls = 0; player && ends <= tracks && calls < (1L << 20); calls++)
        player();
    stop_midi();
    destroy_midi(song);
    return 0;
}
