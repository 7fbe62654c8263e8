// unmapped WID [SECONDS]: watches the X window WID from a connection of its
// own; prints "ready" once it listens, then the monotonic time (ns) at which
// the window left the screen (unmapped or destroyed), or "none" after SECONDS
// (default 10). A test prints its own time as it asks the game to quit.
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <poll.h>

static long long monotonic()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static bool gone;
static int noted(Display *, XErrorEvent *)
{
    gone = true;  // the window was gone before we looked
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    Display *d = XOpenDisplay(NULL);
    if (!d)
        return 1;
    Window w = (Window)strtoul(argv[1], NULL, 0);
    long long until = monotonic() + (argc > 2 ? atoll(argv[2]) : 10) * 1000000000LL;
    XSetErrorHandler(noted);
    XSelectInput(d, w, StructureNotifyMask);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state == IsUnmapped)
        gone = true;
    XSync(d, False);
    if (gone) {
        printf("ready\n%lld\n", monotonic());
        return 0;
    }
    printf("ready\n");
    fflush(stdout);
    while (monotonic() < until) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == UnmapNotify || e.type == DestroyNotify) {
                printf("%lld\n", monotonic());
                return 0;
            }
        }
        pollfd p = {ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 10);
    }
    printf("none\n");
    return 0;
}
