// Gobbledot: the waits of the game's thread in an X11 window, for the X11
// platform's entry points (platform_x11.cpp): for the retrace, on the
// display's own vblank or the library's tick where none comes; on the still
// game-over screen, for a key or a quit; and what asks the game to quit: the
// window's close button, and signals.
#include "gobbledot.h"
#include "x11.h"

#include <allegro/internal/aintern.h>  // _vsync_speed
#include <xalleg.h>
#include <allegro/platform/aintunix.h>  // XLOCK
#include <X11/extensions/Xpresent.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>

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
// installed only while the game sleeps on it, so that a window whose vblanks
// come leaves the library's timer thread to the song. It still asks each
// frame, and goes back to the vblank as soon as an answer comes again: one
// lost answer never leaves it on the tick for good.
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

static int ticking;  // the tick is installed

static void tick(int on)
{
    if (on && !ticking)
        install_int_ex(retrace, _vsync_speed);
    else if (!on && ticking)
        remove_int(retrace);
    ticking = on;
}

static void waittick()
{
    tick(1);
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

// The game's own connection to the window's display, told of the vblanks of
// the window the game draws in.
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

void x11startretrace()
{
    LOCK_FUNCTION(retrace);
    startvblank();
}

// The game's own connection closes with the game, and the tick stops.
void x11stopretrace()
{
    tick(0);
    if (blanks)
        XCloseDisplay(blanks);
    blanks = NULL;
}

// After the wait the game reads the X events itself, under the library's X
// lock: the library's own thread reads them only every 10 ms, so the keys the
// next frame tests are at most one retrace old. The library's reading asks the
// server for a round trip; it runs only when an event is waiting.
void x11waitretrace()
{
    if (blanks) {
        answered(0);  // what came since the last frame is old news
        XPresentNotifyMSC(blanks, blankwin, ++asked, 0, 1, 0);
        XFlush(blanks);
    }
    if (!blanks || ontick || !waitvblank(asked)) {
        ontick = blanks != NULL;
        waittick();
    } else {
        tick(0);
    }
    XLOCK();
    if (XEventsQueued(_xwin.display, QueuedAfterReading) > 0)
        _xwin_handle_input();
    XUNLOCK();
}

// ---------------------------------------------------------------------------
// The wait for a key
// ---------------------------------------------------------------------------
// The still game-over screen only waits for a key, so it sleeps until the
// library reads one rather than waking at every vblank to test them: the
// library's own thread reads the X events every 10 ms, and calls its key
// callback after the key's entry in key[] is set, so no press is missed. A
// quit asked wakes it too. A semaphore, as a signal's handler may post one.
static sem_t woken;

static void keyevent(int)
{
    sem_post(&woken);
}
END_OF_STATIC_FUNCTION(keyevent)

void x11startkeywait()
{
    LOCK_FUNCTION(keyevent);
    keyboard_lowlevel_callback = keyevent;
}

// Meanwhile no vblank is asked for, and the tick is off, so that the library's
// timer thread wakes for the song alone; the next retrace wait that falls back
// on the tick starts it again. Every wake since the last return counts as one:
// the library sets a key's entry in key[] before it calls the callback, so a
// wake drained here is of a key the game tests next, and one posted after the
// drain ends the next wait at once.
void x11waitkey()
{
    tick(0);
    while (sem_wait(&woken) != 0)  // a signal: its handler has posted
        ;
    while (sem_trywait(&woken) == 0)
        ;
}

// ---------------------------------------------------------------------------
// Quitting
// ---------------------------------------------------------------------------
// The library's own handlers of SIGTERM and SIGINT close the library inside
// the handler, which aborts the program when they run while the library's
// thread holds its X lock. The game's handlers only set the flag and wake the
// wait for a key: the retrace wait is bounded (the vblank's bound, then the
// tick), so play sees the flag within a frame, and the game ends through its
// own shutdown. Afterwards the signal is raised again with its default action,
// so whoever sent it sees the program ended by it. Where the game waits on
// something else, the handler ends that too: a message box's program
// (window_x11.cpp), the library's wait for the window's map (ending_x11.cpp).
volatile sig_atomic_t quitasked;
static const int endsignals[] = {SIGTERM, SIGINT, SIGHUP};
static volatile sig_atomic_t endsignal;

// Which of them were ignored when the program started (nohup, or a job a
// script started in the background), read before main(): the library's
// start-up puts its own handlers in their place.
static unsigned ignoredatstart()
{
    unsigned ignored = 0;
    for (unsigned i = 0; i < sizeof endsignals / sizeof *endsignals; i++) {
        struct sigaction was;
        if (sigaction(endsignals[i], NULL, &was) == 0 && was.sa_handler == SIG_IGN)
            ignored |= 1u << i;
    }
    return ignored;
}
static const unsigned ignored = ignoredatstart();

static void askedtoend(int sig)
{
    int saved = errno;
    endsignal = sig;
    quitasked = 1;
    sem_post(&woken);
    x11endbox();
    x11wakemapwait();
    errno = saved;
}

// Called in the library's thread, or in the game's as it reads the events.
static void closebutton()
{
    quitasked = 1;
    sem_post(&woken);
}

void x11startquit()
{
    x11startending();
    static int started;
    if (!started++)
        sem_init(&woken, 0, 0);
    struct sigaction act = {};
    act.sa_handler = askedtoend;
    act.sa_flags = SA_RESTART;
    sigemptyset(&act.sa_mask);
    for (int sig : endsignals)
        sigaddset(&act.sa_mask, sig);
    for (unsigned i = 0; i < sizeof endsignals / sizeof *endsignals; i++) {
        struct sigaction keep = {};
        keep.sa_handler = SIG_IGN;
        sigaction(endsignals[i], ignored & (1u << i) ? &keep : &act, NULL);
    }
    set_close_button_callback(closebutton);
}

void x11endquit()
{
    int sig = endsignal;
    if (!sig)
        return;
    fflush(NULL);
    signal(sig, SIG_DFL);
    raise(sig);
}
