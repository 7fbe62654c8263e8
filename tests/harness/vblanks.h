// The display's count of vertical blanks for a window now, as the X server's
// Present extension tells it, read on a connection of the test's own (so the
// game's connections never see the question); -1 where no count comes.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xpresent.h>
#include <poll.h>

#include <cstdint>

// A connection of the test's own that hears every answer to a request for a
// vblank of the window (one for each reader below).
struct vblankear_t {
    Display *d;
    int op;  // the extension's opcode, which tags its events
    Window listening;
};

// The ear's connection, listening on the window; NULL where the server has no
// Present. first: whether it has only now begun to listen on this window.
inline Display *hearvblanks(vblankear_t *ear, Window w, bool *first)
{
    int event, error;
    if (!ear->d) {
        ear->d = XOpenDisplay(nullptr);
        ear->op = -1;
    }
    if (!ear->d || (ear->op < 0 && !XPresentQueryExtension(ear->d, &ear->op, &event, &error)))
        return nullptr;
    *first = ear->listening != w;
    if (*first) {
        XPresentSelectInput(ear->d, w, PresentCompleteNotifyMask);
        ear->listening = w;
    }
    return ear->d;
}

inline int64_t vblanksnow(Window w)
{
    static vblankear_t ear;
    bool first;
    Display *d = hearvblanks(&ear, w, &first);
    if (!d)
        return -1;
    int op = ear.op;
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
    static vblankear_t ear;
    bool first;
    Display *d = hearvblanks(&ear, w, &first);
    if (!d)
        return -1;
    int op = ear.op;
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
