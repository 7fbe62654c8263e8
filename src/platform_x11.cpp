// Gobbledot: what an X11 window needs of the game (platform_windows.cpp has
// the same few functions for Windows): the window's name, icons and process,
// the message box that shows its text as it is, the wait for the retrace and
// the key reading right after it, the flush of each copied frame to the X
// server, and the working folder's name.
#include "gobbledot.h"

#include <allegro/internal/aintern.h>  // _vsync_speed
#include <xalleg.h>
#include <allegro/platform/aintunix.h>  // XLOCK
#include <X11/Xatom.h>
#include <X11/extensions/Xpresent.h>
#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "gobbledot.xpm"
#include "gobbledot-16.xpm"
extern "C" void *allegro_icon;  // the library's own X11 window icon, an XPM

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

// Before the library starts.
void platformstart()
{
    // The window's class lets a desktop match it to gobbledot.desktop; the
    // library gives it to the window only when it is named before start-up.
    xwin_set_window_name("gobbledot", "Gobbledot");
    allegro_icon = gobbledot_xpm;
}

// The library's own message box, but with the text as it is: the library
// turns every letter outside ASCII into '^' before it hands the text to
// xmessage, so a folder named "Ünïcode" could not be told from "^n^code".
// xmessage draws UTF-8 text (the library's text format here) in a UTF-8
// locale with its international text on. The text ends with a newline, so
// xmessage never takes it for an option; with no xmessage or no click on OK
// it goes to stdout, as the library's does.
static void showmessage(const char *msg)
{
    char text[ALLEGRO_MESSAGE_SIZE + 2];
    size_t len = strlen(msg);
    snprintf(text, sizeof text, "%s%s", msg, len && msg[len - 1] == '\n' ? "" : "\n");
    pid_t pid = fork();
    if (pid == 0) {
        setenv("LC_ALL", "C.UTF-8", 1);
        execlp("xmessage", "xmessage", "-xrm", "*international: true", "-buttons", "OK:101",
               "-default", "OK", "-center", text, (char *)NULL);
        _exit(EXIT_FAILURE);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 101)
        fputs(text, stdout);
}

// Once the library is up.
void platformmessages()
{
    system_driver->message = showmessage;
}

// One icon of _NET_WM_ICON from an XPM as tools/make-assets writes them (a
// character a pixel, each colour #RRGGBB or None): its width and height, then
// its pixels as ARGB. Returns how many numbers it wrote.
static int argbicon(const char **xpm, unsigned long *out)
{
    int w = 0, h = 0, colours = 0;
    sscanf(xpm[0], "%d %d %d", &w, &h, &colours);
    unsigned long argb[256] = {0};  // None: see-through
    for (int i = 1; i <= colours; i++) {
        unsigned rgb;
        if (sscanf(xpm[i] + 1, " c #%6x", &rgb) == 1)
            argb[(unsigned char)xpm[i][0]] = 0xff000000ul | rgb;
    }
    out[0] = w;
    out[1] = h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            out[2 + y * w + x] = argb[(unsigned char)xpm[1 + colours + y][x]];
    return 2 + w * h;
}
static void startvblank();

// Once the window is open.
void platformwindow()
{
    // The library gives the window only the old icon hint, which many desktops
    // pass over: the hero's face at the two sizes they show, and the process
    // and machine they may tie the window to.
    static unsigned long icons[2 + 16 * 16 + 2 + 32 * 32];
    int n = argbicon(gobbledot16_xpm, icons);
    n += argbicon(gobbledot_xpm, icons + n);
    unsigned long pid = getpid();
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    char *hosts[1] = {host};
    XTextProperty machine;
    XLOCK();
    Display *d = _xwin.display;
    // A process id means something only on its own machine.
    if (XStringListToTextProperty(hosts, 1, &machine)) {
        XSetWMClientMachine(d, _xwin.wm_window, &machine);
        XFree(machine.value);
    }
    XChangeProperty(d, _xwin.wm_window, XInternAtom(d, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, (unsigned char *)icons, n);
    XChangeProperty(d, _xwin.wm_window, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, (unsigned char *)&pid, 1);
    XFlush(d);
    XUNLOCK();
    startvblank();
}

// ---------------------------------------------------------------------------
// The retrace wait
// ---------------------------------------------------------------------------
// The library has no retrace for an X11 window: it counts one from its timer
// at 70 Hz, whatever the display does. The display's own vertical blank comes
// from the X server's Present extension, asked for on a connection of the
// game's own, so that the library's event reading never meets its answers.
// Each frame asks for the next vblank after now, never "the one after the last
// seen": a frame that comes late then waits for the next one rather than
// drawing a second frame in the same vblank.
//
// Where there is no Present, or no answer comes within a bound (a hidden
// window, a server that throttles, a stalled connection), the game sleeps on
// the library's tick meanwhile: an interrupt of the library's retrace period,
// ticking in step with its count. It still asks each frame, and goes back to
// the vblank as soon as an answer comes again: one lost answer never leaves it
// on the tick for good.
static pthread_mutex_t retracelock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t retraced = PTHREAD_COND_INITIALIZER;
static int retraces;

static void retrace()
{
    pthread_mutex_lock(&retracelock);
    retraces++;
    pthread_cond_signal(&retraced);
    pthread_mutex_unlock(&retracelock);
}
END_OF_STATIC_FUNCTION(retrace)

static void waittick()
{
    pthread_mutex_lock(&retracelock);
    int seen = retraces;
    while (retraces == seen)
        pthread_cond_wait(&retraced, &retracelock);
    pthread_mutex_unlock(&retracelock);
}

static Display *blanks;  // the game's own connection, for the vblanks alone
static Window blankwin;
static int presentop;    // the extension's opcode, which tags its events
static uint32_t asked;   // the serial of the last vblank asked for
static int ontick;       // no answer came in time: sleeping on the tick
static const int vblankbound = 50;  // ms: three vblanks of a 60 Hz display

// Once the window is open: the game's own connection to the same display,
// told of the vblanks of the window the game draws in.
static void startvblank()
{
    if (!blanks)
        blanks = XOpenDisplay(DisplayString(_xwin.display));
    int event, error;
    if (blanks && !XPresentQueryExtension(blanks, &presentop, &event, &error)) {
        XCloseDisplay(blanks);
        blanks = NULL;
    }
    if (!blanks)
        return;
    blankwin = _xwin.window;
    XPresentSelectInput(blanks, blankwin, PresentCompleteNotifyMask);
    XFlush(blanks);
}

// Reads every answer the connection holds; returns whether serial's came.
static int answered(uint32_t serial)
{
    int got = 0;
    while (XPending(blanks) > 0) {
        XEvent ev;
        XNextEvent(blanks, &ev);
        if (ev.type != GenericEvent || ev.xcookie.extension != presentop || !XGetEventData(blanks, &ev.xcookie))
            continue;
        // Every client that listens on the window hears every answer: only
        // the game's own count. Even a late one to an earlier frame tells that
        // vblanks come.
        uint32_t n = ((XPresentCompleteNotifyEvent *)ev.xcookie.data)->serial_number;
        if (ev.xcookie.evtype == PresentCompleteNotify && asked - n < 1000) {
            ontick = 0;
            got |= n == serial;
        }
        XFreeEventData(blanks, &ev.xcookie);
    }
    return got;
}

// Waits up to the bound for serial's answer.
static int waitvblank(uint32_t serial)
{
    struct timespec t0, t;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    for (;;) {
        if (answered(serial))
            return 1;
        clock_gettime(CLOCK_MONOTONIC, &t);
        int left = vblankbound - (int)((t.tv_sec - t0.tv_sec) * 1000 + (t.tv_nsec - t0.tv_nsec) / 1000000);
        struct pollfd fd = {ConnectionNumber(blanks), POLLIN, 0};
        if (left <= 0 || poll(&fd, 1, left) == 0)
            return 0;
    }
}

// Nothing can tear: each frame is copied as soon as it is composed.
const int copyfirst = 1;

void startretrace()
{
    LOCK_FUNCTION(retrace);
    install_int_ex(retrace, _vsync_speed);
}

// After the wait the game reads the X events itself, under the library's X
// lock: the library's own thread reads them only every 10 ms, so the keys the
// next frame tests are at most one retrace old. The library's reading asks the
// server for a round trip; it runs only when an event is waiting.
void waitretrace()
{
    if (blanks) {
        answered(0);  // what came since the last frame is old news
        XPresentNotifyMSC(blanks, blankwin, ++asked, 0, 1, 0);
        XFlush(blanks);
    }
    if (!blanks || ontick || !waitvblank(asked)) {
        ontick = blanks != NULL;
        waittick();
    }
    XLOCK();
    if (XEventsQueued(_xwin.display, QueuedAfterReading) > 0)
        _xwin_handle_input();
    XUNLOCK();
}

// What was copied goes to the X server now: left in the connection's buffer
// it would wait for the library's next sync, up to 10 ms later.
void flushscreen()
{
    XLOCK();
    XFlush(_xwin.display);
    XUNLOCK();
}

// ---------------------------------------------------------------------------
// The working folder
// ---------------------------------------------------------------------------

// The folder the game runs in, in the library's text format, for the messages
// that name it (an empty name where it cannot be told): UTF-8 bytes here.
void workfolder(char *dir, int size)
{
    dir[0] = '\0';
    char bytes[1024];
    if (getcwd(bytes, sizeof bytes))
        do_uconvert(bytes, U_UTF8, dir, U_CURRENT, size);
}
