// Gobbledot: a hero, a flower, hearts and four bouncing balls.
// The entry, the one-time start-up and the shutdown.
#include "gobbledot.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#ifdef ALLEGRO_WINDOWS
#include <winalleg.h>
#endif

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
// with a message that says which file and where it was looked for.
static void *need(void *asset, const char *file)
{
    if (!asset) {
        char dir[1024];
        if (!getcwd(dir, sizeof dir))
            dir[0] = '\0';
        allegro_message("Couldn't load %s from %s\n", file, dir);
        exit(1);
    }
    return asset;
}

static SAMPLE *needsample(const char *file) { return (SAMPLE *)need(load_sample(file), file); }

// The library's BMP reader trusts the size in the header: one of tens of
// thousands of pixels a side overflows its arithmetic or hangs it. No sprite
// is larger than the window, so a header that claims more is refused unread.
static int fitswindow(const char *file)
{
    PACKFILE *f = pack_fopen(file, F_READ);
    if (!f)
        return 0;
    pack_fseek(f, 14);
    long w, h;
    if (pack_igetl(f) == 12) {  // the old OS/2 header: 16-bit sizes
        w = pack_igetw(f);
        h = pack_igetw(f);
    } else {
        w = (int32_t)pack_igetl(f);
        h = labs((int32_t)pack_igetl(f));  // negative: rows stored top down
    }
    pack_fclose(f);
    return 0 < w && w <= SCREEN_W && 0 < h && h <= SCREEN_H;
}

static BITMAP *needbitmap(const char *file)
{
    return (BITMAP *)need(fitswindow(file) ? load_bitmap(file, NULL) : NULL, file);
}

// The X11 retrace is simulated by the library's timer thread, which only
// keeps the full 70 Hz while some timer of 100 Hz or more is installed.
static void tick() {}
END_OF_FUNCTION(tick)

// The library's own synthesiser plays the song from a patch list given by
// absolute path. A "patches.cfg" beside the assets (the build writes one for
// freepats) names it; without one the song stays silent.
static void usepatches()
{
    static char cfg[1200];
    char dir[1024];
    if (access("patches.cfg", R_OK) != 0 || !getcwd(dir, sizeof dir))
        return;
    int len = snprintf(cfg, sizeof cfg, "[sound]\npatches = %s/patches.cfg\n", dir);
    if (len > 0 && len < (int)sizeof cfg)
        override_config_data(cfg, len);
}

void setup()
{
    if (allegro_init() != 0)
        nographics();
    if (install_keyboard() != 0 || install_timer() != 0)
        nographics();
    LOCK_FUNCTION(tick);
    install_int_ex(tick, BPS_TO_TIMER(200));

    usepatches();
    // No sound card or synthesiser: play on in silence.
    if (install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, NULL) != 0 &&
        install_sound(DIGI_AUTODETECT, MIDI_NONE, NULL) != 0)
        install_sound(DIGI_NONE, MIDI_NONE, NULL);

    hit = needsample("ouch.wav");
    gotit = needsample("applause.wav");
    boing = needsample("boing.wav");
    cheer = needsample("cheer.wav");
    music = (MIDI *)need(load_midi("tunex.mid"), "tunex.mid");

    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) < 0)
        nographics();
#ifdef ALLEGRO_WINDOWS
    // The library's window shows the default icon: give it the hero's face,
    // the program's own icon "A", in both of the sizes Windows shows.
    HINSTANCE self = GetModuleHandle(NULL);
    HANDLE large = LoadImage(self, "A", IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0);
    HANDLE tiny = LoadImage(self, "A", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0);
    SendMessage(win_get_window(), WM_SETICON, ICON_BIG, (LPARAM)large);
    SendMessage(win_get_window(), WM_SETICON, ICON_SMALL, (LPARAM)tiny);
#endif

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

void shutdown()
{
    allegro_exit();
}

int main()
{
    setup();
    allegro_message("Gobbledot v.1.0 \n\n Arrow keys move Gobbledot, Esc quits \n\n Click OK to start!");
    initgame();
    gameloop();
    return 0;
}
END_OF_MAIN()
