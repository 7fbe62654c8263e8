// The window's pixels as the X server holds them, for the tests and
// benchmarks that look at the game's window from inside or beside it. (The
// scripts read the screen with lib.sh's screenshot.)
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

// An image's pixels as 0xRRGGBB, row by row; none for no image.
inline std::vector<uint32_t> imagepixels(XImage *img)
{
    std::vector<uint32_t> out;
    for (int y = 0; img && y < img->height; y++)
        for (int x = 0; x < img->width; x++)
            out.push_back(XGetPixel(img, x, y) & 0xffffff);
    return out;
}

// A rectangle of the window; none when it cannot be read. On the game's own
// connection the caller holds the library's X lock.
inline std::vector<uint32_t> windowpixels(Display *d, Window w, int x, int y, int width, int height)
{
    XImage *img = d ? XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap) : nullptr;
    std::vector<uint32_t> out = imagepixels(img);
    if (img)
        XDestroyImage(img);
    return out;
}
