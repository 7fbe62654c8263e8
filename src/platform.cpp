// Gobbledot: what differs between the platforms the library runs on, in one
// place: the window's name, icons and process, and the wait for the retrace.
#include "gobbledot.h"

#include <unistd.h>

#ifdef ALLEGRO_WITH_XWINDOWS
#include <allegro/internal/aintern.h>  // _vsync_speed
#include <xalleg.h>
#include <allegro/platform/aintunix.h>  // XLOCK
#include <X11/Xatom.h>
#include <pthread.h>
#include <cstdio>
#include "gobbledot.xpm"
#include "gobbledot-16.xpm"
extern "C" void *allegro_icon;  // the library's own X11 window icon, an XPM
#endif
#ifdef ALLEGRO_WINDOWS
#include <allegro/internal/aintern.h>  // _vsync_speed
#include <winalleg.h>
#include <direct.h>  // _wgetcwd
static void measureretrace();
#endif

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

// Before the library starts.
void platformstart()
{
#ifdef ALLEGRO_WITH_XWINDOWS
    // The window's class lets a desktop match it to gobbledot.desktop; the
    // library gives it to the window only when it is named before start-up.
    xwin_set_window_name("gobbledot", "Gobbledot");
    allegro_icon = gobbledot_xpm;
#endif
}

#ifdef ALLEGRO_WITH_XWINDOWS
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
#endif

// Once the window is open.
void platformwindow()
{
#ifdef ALLEGRO_WITH_XWINDOWS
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
#endif
#ifdef ALLEGRO_WINDOWS
    // The library's window shows the default icon: give it the hero's face,
    // the program's own icon "A", in both of the sizes Windows shows.
    HINSTANCE self = GetModuleHandle(NULL);
    HANDLE large = LoadImage(self, "A", IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0);
    HANDLE tiny = LoadImage(self, "A", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0);
    SendMessage(win_get_window(), WM_SETICON, ICON_BIG, (LPARAM)large);
    SendMessage(win_get_window(), WM_SETICON, ICON_SMALL, (LPARAM)tiny);
    measureretrace();
#endif
}

// ---------------------------------------------------------------------------
// The retrace wait
// ---------------------------------------------------------------------------
#ifdef ALLEGRO_WITH_XWINDOWS
// An X11 window has no retrace of its own: the library counts one from its
// timer thread, and its vsync() polls that count a millisecond at a time.
// An interrupt of the retrace's own period ticks in step with that count
// (same thread, same arithmetic) and wakes the game, which sleeps meanwhile.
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
    pthread_mutex_lock(&retracelock);
    int seen = retraces;
    while (retraces == seen)
        pthread_cond_wait(&retraced, &retracelock);
    pthread_mutex_unlock(&retracelock);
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
#else
// On Windows the driver's vsync() waits for the display's retrace, and the
// game keeps to the display; each frame is copied after the wait, so no copy
// tears. Where that wait returns at once, it would run as fast as the machine
// lets it: there the game sleeps instead until the next tick of the library's
// retrace count, as on X11. A busy machine can wake the library's timer late,
// with two ticks at once: the game may then make up one frame, so it falls no
// further behind than the machine holds it back.
const int copyfirst = 0;
static HANDLE retraced;
static int ownretrace;

static void retrace()
{
    ReleaseSemaphore(retraced, 1, NULL);
}
END_OF_STATIC_FUNCTION(retrace)

void startretrace() {}

// Once the window is open. A display refreshing at up to 800 Hz lets a few of
// the driver's waits see two ticks of the library's retrace count; a wait
// that does not wait runs through them all first.
static void measureretrace()
{
    int start = retrace_count, calls = 0;
    while (retrace_count - start < 2 && calls < 24) {
        vsync();
        calls++;
    }
    if (retrace_count - start >= 2)
        return;
    retraced = CreateSemaphore(NULL, 0, 2, NULL);
    LOCK_FUNCTION(retrace);
    install_int_ex(retrace, _vsync_speed);
    ownretrace = 1;
}

void waitretrace()
{
    if (ownretrace)
        WaitForSingleObject(retraced, INFINITE);
    else
        vsync();
}

void flushscreen() {}
#endif


// ---------------------------------------------------------------------------
// The working folder
// ---------------------------------------------------------------------------

// The folder the game runs in, in the library's text format, for the messages
// and the settings that name it (an empty name where it cannot be told).
// Windows gives it in full only as UTF-16; elsewhere it is UTF-8 bytes.
void workfolder(char *dir, int size)
{
    dir[0] = '\0';
#ifdef ALLEGRO_WINDOWS
    wchar_t wide[1024];
    if (_wgetcwd(wide, 1024))
        do_uconvert((const char *)wide, U_UNICODE, dir, U_CURRENT, size);
#else
    char bytes[1024];
    if (getcwd(bytes, sizeof bytes))
        do_uconvert(bytes, U_UTF8, dir, U_CURRENT, size);
#endif
}
