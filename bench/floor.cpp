// The library's own floors, for play-measure.sh, each a window with keyboard,
// timer and sound installed as the game installs them, until ESC:
//   gobbledot_floor          nothing else: rest() only;
//   gobbledot_floor song     the song playing looped (tunex.mid and the
//                            patches.cfg of the working folder, as the game
//                            finds them), rest() only;
//   gobbledot_floor display  the song, and at every retrace seven 34x34 boxes
//                            and the score line copied to the screen and
//                            flushed: showing frames, with none composed,
//                            each followed by the game's own retrace wait
//                            (the display's vblank, or the library's tick),
//                            in the game's own order (beforecopy() and
//                            aftercopy(), platform.h).
#include "gobbledot.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    bool song = argc > 1, display = argc > 1 && !strcmp(argv[1], "display");
    if (allegro_init() != 0 || install_keyboard() != 0 || install_timer() != 0)
        return 1;
    static char cfg[1200];
    char dir[1024];
    if (song && access("patches.cfg", R_OK) == 0 && getcwd(dir, sizeof dir)) {
        int len = snprintf(cfg, sizeof cfg, "[sound]\npatches = %s/patches.cfg\n", dir);
        override_config_data(cfg, len);
    }
    platformsound();  // the platform's own sound drivers first, as in the game
    if (install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, NULL) != 0)
        install_sound(DIGI_NONE, MIDI_NONE, NULL);
    MIDI *music = song ? load_midi("tunex.mid") : NULL;
    if (song && !music)
        return 1;
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) < 0)
        return 1;
    if (display)
        platformwindow();
    clear_bitmap(screen);
    play_midi(music, 1);
    if (!display) {
        while (!key[KEY_ESC])
            rest(20);
        return 0;
    }
    BITMAP *buffer = create_bitmap(SCREEN_W, SCREEN_H);
    clear_to_color(buffer, 15);
    startretrace();
    for (int frame = 0; !key[KEY_ESC]; frame++) {
        beforecopy();
        for (int i = 0; i < 7; i++) {
            int x = 40 + 80 * i + frame % 20, y = 60 + 50 * i;
            rectfill(buffer, x, y, x + 33, y + 33, frame % 2 ? 4 : 1);
            blit(buffer, screen, x, y, x, y, 34, 34);
        }
        blit(buffer, screen, 0, 0, 0, 0, SCREEN_W, text_height(font));
        aftercopy();
    }
    return 0;
}
END_OF_MAIN()
