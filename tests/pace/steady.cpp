// steady: a plain X client that draws one frame a vblank the simplest way:
// it asks the X server (Present) for its window's next vblank, waits for the
// answer, fills the window with the next shade and flushes. The pace cases
// count it beside the game, over the same seconds, as the sound cases play a
// steady tone beside it: the vblanks it misses are what the machine's load
// costs any client, and the game may miss only a few more.
// Prints its window's id, then draws until it is killed.
#include <X11/Xlib.h>
#include <X11/extensions/Xpresent.h>

#include <cstdint>
#include <cstdio>

int main()
{
    Display *d = XOpenDisplay(nullptr);
    int op, event, error;
    if (!d || !XPresentQueryExtension(d, &op, &event, &error)) {
        fprintf(stderr, "steady: no display with Present\n");
        return 1;
    }
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 700, 0, 64, 64, 0, 0, 0);
    XPresentSelectInput(d, w, PresentCompleteNotifyMask);
    XMapWindow(d, w);
    GC gc = XCreateGC(d, w, 0, nullptr);
    XSync(d, False);
    printf("0x%lx\n", w);
    fflush(stdout);
    for (uint32_t serial = 1;; serial++) {
        XPresentNotifyMSC(d, w, serial, 0, 1, 0);
        XFlush(d);
        for (bool answered = false; !answered;) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != GenericEvent || e.xcookie.extension != op || !XGetEventData(d, &e.xcookie))
                continue;
            auto *c = (XPresentCompleteNotifyEvent *)e.xcookie.data;
            answered = e.xcookie.evtype == PresentCompleteNotify && c->serial_number == serial;
            XFreeEventData(d, &e.xcookie);
        }
        XSetForeground(d, gc, serial * 0x010101u & 0xffffff);
        XFillRectangle(d, w, gc, 0, 0, 64, 64);
        XFlush(d);
    }
}
