// The display's count of vertical blanks for a window now, as the X server's
// Present extension tells it, read on a connection of the test's own (so the
// game's connections never see the question); -1 where no count comes.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xpresent.h>
#include <poll.h>

#include <cstdint>

inline int64_t vblanksnow(Window w)
{
    static Display *d = XOpenDisplay(nullptr);
    static int op = -1;
    static Window listening;
    int event, error;
    if (!d || (op < 0 && !XPresentQueryExtension(d, &op, &event, &error)))
        return -1;
    if (listening != w) {
        XPresentSelectInput(d, w, PresentCompleteNotifyMask);
        listening = w;
    }
    // Answered at once with the count now. Every answer for the window comes
    // here too, the game's own among them: only this serial counts.
    const uint32_t mine = 0xe0000000u;
    XPresentNotifyMSC(d, w, mine, 0, 0, 0);
    XFlush(d);
    for (;;) {
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != GenericEvent || e.xcookie.extension != op || !XGetEventData(d, &e.xcookie))
                continue;
            auto *c = (XPresentCompleteNotifyEvent *)e.xcookie.data;
            int64_t msc = e.xcookie.evtype == PresentCompleteNotify && c->serial_number == mine ? (int64_t)c->msc : -1;
            XFreeEventData(d, &e.xcookie);
            if (msc >= 0)
                return msc;
        }
        struct pollfd fd = {ConnectionNumber(d), POLLIN, 0};
        if (poll(&fd, 1, 1000) <= 0)
            return -1;
    }
}

// How many answers to a request for a vblank of the window the X server has
// sent since the last call, to whichever client asked: every client that
// listens on the window hears every answer. Xvfb answers each request, so on
// it this counts the game's requests without standing in for any. Read on a
// connection of its own; the first call for a window starts listening and
// returns 0; -1 where the server has no Present.
inline int vblankanswers(Window w)
{
    static Display *d = XOpenDisplay(nullptr);
    static int op = -1;
    static Window listening;
    int event, error;
    if (!d || (op < 0 && !XPresentQueryExtension(d, &op, &event, &error)))
        return -1;
    bool first = listening != w;
    if (first) {
        XPresentSelectInput(d, w, PresentCompleteNotifyMask);
        listening = w;
    }
    int n = 0;
    XSync(d, False);  // every answer sent before now is in the queue
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != GenericEvent || e.xcookie.extension != op || !XGetEventData(d, &e.xcookie))
            continue;
        n += e.xcookie.evtype == PresentCompleteNotify;
        XFreeEventData(d, &e.xcookie);
    }
    return first ? 0 : n;
}
