// xicon: writes a window's icon, as the window manager gets it from the X
// server, as a PAM picture with alpha (see-through pixels transparent black).
// Reads the display in DISPLAY.
//   xicon PIXMAP MASK OUT    the icon its WM_HINTS name (the icon pixmap and its
//                            mask, ids as xprop prints them)
//   xicon -net WINDOW N OUT  the N by N icon of the window's _NET_WM_ICON
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

static FILE *pam(const char *file, unsigned w, unsigned h)
{
    FILE *f = fopen(file, "wb");
    if (f)
        fprintf(f, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", w, h);
    return f;
}

// _NET_WM_ICON: icons one after another, each its width, its height, then its
// pixels as ARGB, every number a long.
static int neticon(Display *d, Window win, unsigned long n, const char *out)
{
    Atom type;
    int format;
    unsigned long items, left;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, win, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 20, False, XA_CARDINAL, &type,
                           &format, &items, &left, &data) != Success || !data || format != 32)
        return die("the window has no _NET_WM_ICON");
    const unsigned long *v = (const unsigned long *)data;
    for (unsigned long at = 0; at + 2 <= items; at += 2 + v[at] * v[at + 1]) {
        if (v[at] != n || v[at + 1] != n || at + 2 + n * n > items)
            continue;
        FILE *f = pam(out, n, n);
        if (!f)
            return die("cannot write the picture");
        for (unsigned long i = 0; i < n * n; i++) {
            unsigned long p = v[at + 2 + i];
            unsigned char rgba[4] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p,
                                     (unsigned char)(p >> 24)};
            if (!rgba[3])
                rgba[0] = rgba[1] = rgba[2] = 0;
            fwrite(rgba, 1, 4, f);
        }
        fclose(f);
        XFree(data);
        return 0;
    }
    XFree(data);
    return die("no icon of that size in _NET_WM_ICON");
}

int main(int argc, char **argv)
{
    if (argc != 4 && !(argc == 5 && !strcmp(argv[1], "-net")))
        return die("usage: xicon PIXMAP MASK OUT, or xicon -net WINDOW N OUT");
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return die("no display");
    if (argc == 5)
        return neticon(d, strtoul(argv[2], nullptr, 0), strtoul(argv[3], nullptr, 0), argv[4]);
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
    FILE *f = pam(argv[3], w, h);
    if (!f)
        return die("cannot write the picture");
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
