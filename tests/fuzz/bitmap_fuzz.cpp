// The game's bitmap load: its check, the library's reader, then the sprite
// drawn into an 8-bit bitmap the size of the window, whole and cut by each edge.
#include "fuzzfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static BITMAP *window = (fuzzstart(), create_bitmap_ex(8, 640, 480));
    const char *file = fuzzfile(data, size, "bmp");
    if (fuzzchecked() && !plainbitmap(file, window->w, window->h))
        return 0;
    BITMAP *sprite = load_bitmap(file, NULL);
    if (!sprite)
        return 0;
    if (bitmap_color_depth(sprite) != 8)  // the game draws in 8 bits only
        abort();
    draw_sprite(window, sprite, 0, 0);
    draw_sprite(window, sprite, -sprite->w / 2, -sprite->h / 2);
    draw_sprite(window, sprite, window->w - sprite->w / 2, window->h - sprite->h / 2);
    destroy_bitmap(sprite);
    return 0;
}
