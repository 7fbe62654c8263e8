// keylatency PRESSES: from an arrow key pressed to the first pixels of the hero
// moved on the screen, as a player feels it, for a game running on DISPLAY
// with the hero standing still at (320, 240) and nothing near him. Two clients
// of the X server besides the game: one presses the key through XTEST (the
// pointer over the window, so the event goes there as a real key would), the
// other watches the window through XDamage and reads the hero's place back
// with XGetImage. Each press waits a random part of a vblank first, so the
// presses fall at every phase of the game's frame; the key is let go as soon
// as the hero has moved, and left and right take turns. Prints one delay a
// line in milliseconds, "missed" for a press the hero did not answer within
// 250 ms, "lost" (and stops) when the hero cannot be found any more.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include "xpixels.h"

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace std::chrono;

static const int W = 20, H = 20, Y = 240;  // the hero's sprite and its row

static double ms() { return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() / 1000.0; }

static Window findclass(Display *d, Window w, const char *name)
{
    XClassHint hint;
    if (XGetClassHint(d, w, &hint)) {
        bool match = !strcmp(hint.res_name, name);
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (match)
            return w;
    }
    Window root, parent, *kids = nullptr, found = 0;
    unsigned n = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n))
        for (unsigned i = 0; i < n && !found; i++)
            found = findclass(d, kids[i], name);
    if (kids)
        XFree(kids);
    return found;
}

// The window's pixels in a strip of the hero's row.
static std::vector<uint32_t> strip(Display *d, Window w, int x0, int width)
{
    return windowpixels(d, w, x0, Y, width, H);
}

// Where in the strip the hero stands (his pixels that are not the white
// background all match), or -1.
static int findhero(const std::vector<uint32_t> &s, int width, const std::vector<uint32_t> &hero)
{
    if (s.size() != (size_t)width * H)
        return -1;
    for (int at = 0; at + W <= width; at++) {
        bool ok = true;
        for (int y = 0; y < H && ok; y++)
            for (int x = 0; x < W && ok; x++) {
                unsigned long h = hero[(size_t)y * W + x];
                ok = h == 0xffffff || s[(size_t)y * width + at + x] == h;
            }
        if (ok)
            return at;
    }
    return -1;
}

int main(int argc, char **argv)
{
    int presses = argc > 1 ? atoi(argv[1]) : 100;
    Display *keys = XOpenDisplay(nullptr), *eyes = XOpenDisplay(nullptr);
    int ev, er, maj, min;
    if (!keys || !eyes || !XTestQueryExtension(keys, &ev, &er, &maj, &min) ||
        !XDamageQueryExtension(eyes, &ev, &er)) {
        fprintf(stderr, "keylatency: needs a display with XTEST and DAMAGE\n");
        return 2;
    }
    Window win = findclass(eyes, DefaultRootWindow(eyes), "gobbledot");
    if (!win) {
        fprintf(stderr, "keylatency: no game window\n");
        return 2;
    }
    XWindowAttributes wa;
    XGetWindowAttributes(eyes, win, &wa);
    int wx, wy;
    Window child;
    XTranslateCoordinates(keys, win, DefaultRootWindow(keys), wa.width / 2, wa.height / 2, &wx, &wy, &child);
    XWarpPointer(keys, None, DefaultRootWindow(keys), 0, 0, 0, 0, wx, wy);
    XSync(keys, False);

    std::vector<uint32_t> hero = strip(eyes, win, 320, W);
    int x = 320;
    Damage damage = XDamageCreate(eyes, win, XDamageReportRawRectangles);
    XSync(eyes, False);
    KeyCode right = XKeysymToKeycode(keys, XK_Right), left = XKeysymToKeycode(keys, XK_Left);
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> phase(0.0, 1000.0 / 60);  // a vblank of Xvfb's 60 Hz
    struct pollfd pfd = {ConnectionNumber(eyes), POLLIN, 0};

    for (int i = 0; i < presses; i++) {
        std::this_thread::sleep_for(microseconds((long)(phase(rng) * 1000)));
        while (XPending(eyes)) {  // what the last press left
            XEvent e;
            XNextEvent(eyes, &e);
        }
        KeyCode k = i % 2 ? left : right;
        double t0 = ms();
        XTestFakeKeyEvent(keys, k, True, 0);
        XFlush(keys);
        double seen = -1;
        while (seen < 0 && ms() - t0 < 250) {
            if (!XPending(eyes)) {
                poll(&pfd, 1, 5);
                continue;
            }
            XEvent e;
            XNextEvent(eyes, &e);
            if (e.type != ev + XDamageNotify)
                continue;
            XRectangle a = ((XDamageNotifyEvent *)&e)->area;
            if (a.x > x + W || a.x + a.width < x || a.y > Y + H || a.y + a.height < Y)
                continue;
            std::vector<uint32_t> s = strip(eyes, win, x - 6, W + 12);
            int at = findhero(s, W + 12, hero);
            if (at >= 0 && at != 6)
                seen = ms();
        }
        XTestFakeKeyEvent(keys, k, False, 0);
        XSync(keys, False);
        if (seen < 0)
            printf("missed\n");
        else
            printf("%.3f\n", seen - t0);
        fflush(stdout);
        std::this_thread::sleep_for(milliseconds(60));  // the hero stands still again
        std::vector<uint32_t> s = strip(eyes, win, x - 30, W + 60);
        int at = findhero(s, W + 60, hero);
        if (at < 0) {
            printf("lost\n");
            break;
        }
        x += at - 30;
    }
    XDamageDestroy(eyes, damage);
    XCloseDisplay(eyes);
    XCloseDisplay(keys);
    return 0;
}
