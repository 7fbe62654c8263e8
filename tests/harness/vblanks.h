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
