// Gobbledot: what differs between the platforms the library runs on, in one
// place: the window's name and icon, and the wait for the retrace.
#include "gobbledot.h"

#include <unistd.h>

#ifdef ALLEGRO_WITH_XWINDOWS
#include <allegro/internal/aintern.h>  // _vsync_speed
#include <xalleg.h>
#include <allegro/platform/aintunix.h>  // XLOCK
#include <pthread.h>
#include "gobbledot.xpm"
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

void startretrace()
{
    LOCK_FUNCTION(retrace);
    install_int_ex(retrace, _vsync_speed);
}

void waitretrace()
{
    pthread_mutex_lock(&retracelock);
    int seen = retraces;
    while (retraces == seen)
        pthread_cond_wait(&retraced, &retracelock);
    pthread_mutex_unlock(&retracelock);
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
// game keeps to the display. Where that wait returns at once, it would run as
// fast as the machine lets it: there the game sleeps instead until the next
// tick of the library's retrace count, as on X11. A busy machine can wake the
// library's timer late, with two ticks at once: the game may then make up
// one frame, so it falls no further behind than the machine holds it back.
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
