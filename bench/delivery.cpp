// How soon a frame's pixels are on the X server once they are copied: the frame
// shown as the game first showed it (vsync(), then one copy of the whole
// buffer) against showframe(), alternating in rounds, in one process. A second
// connection to the server watches one pixel that every frame changes: a ball
// stands on it in every other frame. Needs a display and the data files in the
// working directory, like the game.
#include "gobbledot.h"
#include "xpixels.h"

#include <xalleg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace std::chrono;

static std::atomic<long long> copied{0}, seenat{0};
static std::atomic<int> want{0}, seen{0};
static std::atomic<bool> stop{false};

static long long now() { return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count(); }

// Linked with --wrap=blit: every copy to the screen notes when it ended.
extern "C" void __real_blit(BITMAP *, BITMAP *, int, int, int, int, int, int);
extern "C" void __wrap_blit(BITMAP *from, BITMAP *to, int sx, int sy, int dx, int dy, int w, int h)
{
    __real_blit(from, to, sx, sy, dx, dy, w, h);
    if (to == screen)
        copied = now();
}

static unsigned long pixel(Display *d, Window win, int x, int y)
{
    std::vector<uint32_t> p = windowpixels(d, win, x, y, 1, 1);
    return p.empty() ? 0 : p[0];
}

static void watch(Window win, int x, int y)
{
    Display *d = XOpenDisplay(nullptr);
    unsigned long last = pixel(d, win, x, y);
    while (!stop) {
        unsigned long p = pixel(d, win, x, y);
        if (p != last) {
            last = p;
            seenat = now();
            seen = want.load();
        }
        if (seen == want)
            std::this_thread::sleep_for(microseconds(200));
    }
    XCloseDisplay(d);
}

static void today()
{
    vsync();
    blit(buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
}

static void spread(const char *name, std::vector<double> v, int missed)
{
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v.empty() ? 0 : v[(size_t)(q * (v.size() - 1))]; };
    printf("%-36s %4zu frames: min %.3f / median %.3f / p90 %.3f / max %.3f ms; %d never seen\n", name, v.size(),
           at(0), at(0.5), at(0.9), at(1), missed);
}

int main()
{
    setup();
    initgame();
    Gob = {100, 400, 0, 3};
    b2 = {400, 300, 0, 0, 1, 1};
    b3 = {450, 300, 0, 0, 1, 1};
    b4 = {500, 300, 0, 0, 1, 1};
    flower = {300, 400, 0};
    const int ax = 100, bx = 200, y = 100;
    b1 = {bx, y, 0, 0, 1, 1};
    redraw();
    rest(100);
    std::thread watcher(watch, _xwin.window, ax + ball1->w / 2, y + ball1->h / 2);
    rest(100);

    std::vector<double> delays[2];
    int missed[2] = {0, 0};
    int frame = 0;
    for (int round = 0; round < 12; round++) {
        int way = round % 2;
        for (int i = 0; i < 70; i++) {
            frame++;
            b1.x = frame % 2 ? ax : bx;
            hrt = {-50, -50, 0};
            drawframe();
            want = frame;
            way ? showframe() : today();
            long long until = now() + 50000000;
            while (seen != frame && now() < until)
                std::this_thread::sleep_for(microseconds(50));
            if (seen == frame)
                delays[way].push_back((seenat - copied) / 1e6);
            else
                missed[way]++;
        }
    }
    stop = true;
    watcher.join();
    spread("vsync() then whole copy (before):", delays[0], missed[0]);
    spread("showframe() (now):", delays[1], missed[1]);
    shutdown();
    return 0;
}
