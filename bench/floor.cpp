// The library's own floor: a window with keyboard, timer and sound installed as
// the game installs them, and nothing else but rest() until ESC.
#include <allegro.h>

int main()
{
    if (allegro_init() != 0 || install_keyboard() != 0 || install_timer() != 0)
        return 1;
    if (install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, NULL) != 0)
        install_sound(DIGI_NONE, MIDI_NONE, NULL);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) < 0)
        return 1;
    clear_bitmap(screen);
    while (!key[KEY_ESC])
        rest(20);
    return 0;
}
END_OF_MAIN()
