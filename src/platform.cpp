// Gobbledot: what differs between the platforms the library runs on, in one
// place: the window's name and icon, and the wait for the retrace.
#include "gobbledot.h"

#ifdef ALLEGRO_WITH_XWINDOWS
#include <allegro/internal/aintern.h>  // _vsync_speed
#include <xalleg.h>
#include <allegro/platform/aintunix.h>  // XLOCK
#include <pthread.h>
#include "gobbledot.xpm"
extern "C" void *allegro_icon;  // the library's own X11 window icon, an XPM
#endif
#ifdef ALLEGRO_WINDOWS
#include <winalleg.h>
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

// Once the window is open.
void platformwindow()
{
#ifdef ALLEGRO_WINDOWS
    // The library's window shows the default icon: give it the hero's face,
    // the program's own icon "A", in both of the sizes Windows shows.
    HINSTANCE self = GetModuleHandle(NULL);
    HANDLE large = LoadImage(self, "A", IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0);
    HANDLE tiny = LoadImage(self, "A", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0);
    SendMessage(win_get_window(), WM_SETICON, ICON_BIG, (LPARAM)large);
    SendMessage(win_get_window(), WM_SETICON, ICON_SMALL, (LPARAM)tiny);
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
// Elsewhere (Windows) the driver's vsync() waits for a real retrace.
void startretrace() {}
void waitretrace() { vsync(); }
void flushscreen() {}
#endif

