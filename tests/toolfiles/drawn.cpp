// drawn FILE: loads the bitmap FILE as the game does, in an 8-bit mode with
// the library's default palette, draws it as the game draws a sprite, and
// writes the palette indices it was loaded as to stdout as a PGM.
#include "gobbledot.h"  // the window's size

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 2 || install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 2;
    // What the game's set_gfx_mode() leaves behind, without a window.
    set_color_depth(8);
    set_palette(default_palette);
    BITMAP *sprite = load_bitmap(argv[1], NULL);
    if (!sprite) {
        fprintf(stderr, "%s: not loaded\n", argv[1]);
        return 1;
    }
    if (bitmap_color_depth(sprite) != 8) {
        fprintf(stderr, "%s: loaded at %d bits, the game draws in 8\n", argv[1], bitmap_color_depth(sprite));
        return 1;
    }
    BITMAP *window = create_bitmap_ex(8, windoww, windowh);
    clear_to_color(window, 255);
    draw_sprite(window, sprite, 0, 0);
    draw_sprite(window, sprite, window->w - sprite->w / 2, window->h - sprite->h / 2);
    printf("P5\n%d %d\n255\n", sprite->w, sprite->h);
    for (int y = 0; y < sprite->h; y++)
        for (int x = 0; x < sprite->w; x++)
            putchar(getpixel(sprite, x, y));
    destroy_bitmap(window);
    destroy_bitmap(sprite);
    return 0;
}
