// The game's bitmap load: its check, the library's reader, then the sprite
// drawn into an 8-bit bitmap the size of the window, whole and cut by each edge.
#pragma once

#include "fuzzfile.h"

static void loadbitmap(const char *file)
{
    static BITMAP *window = (fuzzstart(), create_bitmap_ex(8, windoww, windowh));
    if (fuzzchecked() && bitmapfault(file, window->w, window->h))
        return;
    BITMAP *sprite = load_bitmap(file, NULL);
    if (!sprite)
        return;
    if (bitmap_color_depth(sprite) != 8)  // the game draws in 8 bits only
        abort();
    draw_sprite(window, sprite, 0, 0);
    draw_sprite(window, sprite, -sprite->w / 2, -sprite->h / 2);
    draw_sprite(window, sprite, window->w - sprite->w / 2, window->h - sprite->h / 2);
    destroy_bitmap(sprite);
}
