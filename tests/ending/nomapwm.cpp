// nomapwm: a window manager that never maps a window. It takes the root's
// redirect, as every window manager does, so each client's map request comes
// to it, and then answers none: the window stays unmapped for as long as it
// runs. Prints "ready" once it holds the redirect.
#include <X11/Xlib.h>
#include <cstdio>

int main()
{
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fputs("nomapwm: no display\n", stderr);
        return 1;
    }
    XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
    XSync(d, False);  // a second window manager gets BadAccess here, and Xlib's default handler ends this one
    puts("ready");
    fflush(stdout);
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);  // a MapRequest or ConfigureRequest: left unanswered
    }
}
