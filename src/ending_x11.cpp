// Gobbledot: what ends the game in an X11 window where play's own checks of a
// quit never run, for the X11 platform's entry points (platform_x11.cpp): the
// library's wait for its window's map, and the X server's death. (A signal
// while a message box is up ends the box: window_x11.cpp.)
#include "gobbledot.h"
#include "x11.h"

#include <xalleg.h>
#include <allegro/platform/aintunix.h>  // XLOCK
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// ---------------------------------------------------------------------------
// The wait for the window's map
// ---------------------------------------------------------------------------
// set_gfx_mode() maps the window and then polls, under the library's X lock,
// for its MapNotify, with no bound: under a window manager that does not map
// it (one asleep, or one that never does) the game would wait there for ever,
// deaf to a quit. A thread of the game's own watches the wait: on a quit, or
// once the bound has passed, it sends the window a MapNotify of its own from
// a connection of its own, as the server sends one, which ends the library's
// wait. The game then goes on as after any start-up: a quit asked meanwhile
// ends it through its own shutdown, by the signal (no box shows); a window
// still unmapped after the bound ends it with status 1 and says why. This
// leaves the library's wait to the library: nothing is taken from under it,
// and its X lock is let go the way it always is.
//   The event is sent again every 20 ms until the wait is over: the library's
// input thread reads and drops one that comes before the wait begins.
static const int windowbound = 10;  // s: a window manager maps a window in milliseconds
static sem_t mapwoken;               // posted by a quit and by the wait's end
static std::atomic<int> mapping;     // the library's wait is on
static int late;                     // the bound passed (read after the join)
static pthread_t watcher;
static Window mapwin;
static char *mapdisplay;

static int sleepon(const struct timespec *until)
{
    while (sem_clockwait(&mapwoken, CLOCK_MONOTONIC, until) != 0)
        if (errno == ETIMEDOUT)
            return 0;
    return 1;
}

static void *watchmap(void *)
{
    struct timespec bound;
    clock_gettime(CLOCK_MONOTONIC, &bound);
    bound.tv_sec += windowbound;
    Display *d = NULL;
    while (mapping) {
        if (!quitasked && !late) {
            late = !sleepon(&bound);
            continue;
        }
        if (!d)
            d = XOpenDisplay(mapdisplay);
        if (d) {
            XEvent ev = {};
            ev.xmap.type = MapNotify;
            ev.xmap.event = ev.xmap.window = mapwin;
            XSendEvent(d, mapwin, False, StructureNotifyMask, &ev);
            XFlush(d);
        }
        struct timespec again;
        clock_gettime(CLOCK_MONOTONIC, &again);
        again.tv_nsec += 20000000;
        again.tv_sec += again.tv_nsec / 1000000000;
        again.tv_nsec %= 1000000000;
        sleepon(&again);
    }
    if (d)
        XCloseDisplay(d);
    return NULL;
}

void x11startmapwait()
{
    if (!_xwin.display || mapping)
        return;
    mapwin = _xwin.wm_window;
    mapdisplay = DisplayString(_xwin.display);
    late = 0;
    mapping = 1;
    if (pthread_create(&watcher, NULL, watchmap, NULL) != 0)
        mapping = 0;
}

// In a signal's handler too.
void x11wakemapwait()
{
    sem_post(&mapwoken);
}

void x11endmapwait()
{
    if (!mapping)
        return;
    mapping = 0;
    sem_post(&mapwoken);
    pthread_join(watcher, NULL);
    if (!late || quitasked)
        return;
    // Too late, but mapped all the same since: the game plays.
    XWindowAttributes at;
    XLOCK();
    int shown = XGetWindowAttributes(_xwin.display, _xwin.wm_window, &at) && at.map_state != IsUnmapped;
    XUNLOCK();
    if (shown)
        return;
    // Not through the box: a window manager that maps no window of the
    // game's maps no box of it either, which would wait unseen for ever.
    printf("Couldn't show the window: the desktop did not put it on the screen within %d seconds\n", windowbound);
    exit(1);
}

// ---------------------------------------------------------------------------
// The X server's death
// ---------------------------------------------------------------------------
// Xlib's own handler of a lost connection calls exit() in whichever thread met
// it, maybe the game's while it holds the library's X lock; the library's
// shutdown at exit then waits for ever for its background thread, which waits
// for that lock. The game's handler ends the process at once without running
// anything of the library's: no lock is taken, and the system closes the sound
// device with the rest of the process's files, so the device is let go (a
// sound server sees its client gone). Every connection of the game's has it.
static int lostdisplay(Display *)
{
    static const char text[] = "Gobbledot: the connection to the display was lost\n";
    ssize_t n = write(STDERR_FILENO, text, sizeof text - 1);
    (void)n;
    _exit(1);
}

void x11startending()
{
    static int started;
    if (!started++)
        sem_init(&mapwoken, 0, 0);
    XSetIOErrorHandler(lostdisplay);
}
