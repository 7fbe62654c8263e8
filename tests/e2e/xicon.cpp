// xicon PIXMAP MASK OUT: writes a window's icon, as its WM_HINTS name it (the
// icon pixmap and its mask, ids as xprop prints them), as a PAM picture with
// alpha: masked-out pixels are transparent black. Reads the display in DISPLAY.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

static int die(const char *why)
{
    fprintf(stderr, "xicon: %s\n", why);
    return 1;
}

// The share of each channel's mask that a pixel's value holds, scaled to 0..255.
static unsigned channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        shift++;
    }
    return (unsigned)(((pixel >> shift) & mask) * 255 / mask);
}

int main(int argc, char **argv)
{
    if (argc != 4)
        return die("usage: xicon PIXMAP MASK OUT");
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return die("no display");
    Pixmap icon = strtoul(argv[1], nullptr, 0), mask = strtoul(argv[2], nullptr, 0);
    Window root;
    int x, y;
    unsigned w, h, border, depth;
    if (!XGetGeometry(d, icon, &root, &x, &y, &w, &h, &border, &depth))
        return die("no such pixmap");
    XImage *img = XGetImage(d, icon, 0, 0, w, h, AllPlanes, ZPixmap);
    XImage *m = mask ? XGetImage(d, mask, 0, 0, w, h, 1, XYPixmap) : nullptr;
    if (!img || (mask && !m))
        return die("the pixmap cannot be read");

    // A pixmap of the screen's depth holds pixels of the screen's visual.
    Visual *v = DefaultVisual(d, DefaultScreen(d));
    FILE *f = fopen(argv[3], "wb");
    if (!f)
        return die("cannot write the picture");
    fprintf(f, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", w, h);
    for (unsigned j = 0; j < h; j++)
        for (unsigned i = 0; i < w; i++) {
            bool shown = !m || XGetPixel(m, i, j);
            unsigned long p = XGetPixel(img, i, j);
            unsigned char rgba[4] = {0, 0, 0, 0};
            if (shown) {
                rgba[0] = channel(p, v->red_mask);
                rgba[1] = channel(p, v->green_mask);
                rgba[2] = channel(p, v->blue_mask);
                rgba[3] = 255;
            }
            fwrite(rgba, 1, 4, f);
        }
    fclose(f);
    XCloseDisplay(d);
    return 0;
}
