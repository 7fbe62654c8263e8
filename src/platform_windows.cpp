// Gobbledot: what Windows needs of the game (platform.h): the window's icon,
// the order of copy and retrace wait, the wait itself (with a clock of its
// own where the driver's wait returns at once) and the game-over screen's wait
// for a key, and the working folder's name.
// The library's message box, its copy to the screen and its key reading serve
// as they are.
#include "gobbledot.h"

#include <allegro/internal/aintern.h>  // _vsync_speed
#include <winalleg.h>
#include <direct.h>  // _wgetcwd

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

// Before the library starts: nothing to do on Windows.
void platformstart() {}

// The library's message box shows every letter of the text on Windows.
void platformmessages() {}

// The library's window thread maps the window without waiting on a desktop.
void beforewindow() {}

// Once the window is open.
void platformwindow()
{
    // The library's window shows the default icon: give it the hero's face,
    // the program's own icon "A", in both of the sizes Windows shows.
    HINSTANCE self = GetModuleHandle(NULL);
    HANDLE large = LoadImage(self, "A", IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0);
    HANDLE tiny = LoadImage(self, "A", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0);
    SendMessage(win_get_window(), WM_SETICON, ICON_BIG, (LPARAM)large);
    SendMessage(win_get_window(), WM_SETICON, ICON_SMALL, (LPARAM)tiny);
}

// The library's DirectSound driver plays the sound.
void platformsound() {}

// At quit, before the sound fades out. A hidden window is no longer the
// active one, and the library holds a program that is not in the foreground
// in its next wait: told to run on in the background first, it fades out and
// ends.
void hidewindow()
{
    set_display_switch_mode(SWITCH_BACKGROUND);
    ShowWindow(win_get_window(), SW_HIDE);
}

// ---------------------------------------------------------------------------
// The retrace wait
// ---------------------------------------------------------------------------
// On Windows the driver's vsync() waits for the display's retrace, and the
// game keeps to the display; each frame is copied after the wait, so no copy
// tears. Where that wait returns at once, it would run as fast as the machine
// lets it: there the game sleeps instead until the next tick of the library's
// retrace count, as on X11. A busy machine can wake the library's timer late,
// with two ticks at once: the game may then make up one frame, so it falls no
// further behind than the machine holds it back.
static HANDLE retraced;
static int ownretrace;

static void retrace()
{
    ReleaseSemaphore(retraced, 1, NULL);
}
END_OF_STATIC_FUNCTION(retrace)

// A display refreshing at up to 800 Hz lets a few of the driver's waits see
// two ticks of the library's retrace count; a wait that does not wait runs
// through them all first.
void startretrace()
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

// The library's exit stops the tick; the semaphore goes with the process.
void stopretrace() {}

void waitretrace()
{
    if (ownretrace)
        WaitForSingleObject(retraced, INFINITE);
    else
        vsync();
}

// The copy follows the wait, so that it does not tear.
void beforecopy()
{
    waitretrace();
}

void aftercopy() {}

// ---------------------------------------------------------------------------
// Quitting
// ---------------------------------------------------------------------------
// Windows asks a program to end through its window: the close button, or the
// WM_CLOSE that taskkill sends. The library greys the close button out until
// a callback is given; it calls it in its window thread, and the game's loop
// sees the flag within a retrace.
volatile sig_atomic_t quitasked;

static void closebutton()
{
    quitasked = 1;
}

void startquit()
{
    set_close_button_callback(closebutton);
}

void endquit() {}

// The game-over screen tests its keys once a retrace here.
void startkeywait() {}

void waitkey()
{
    waitretrace();
}

void flushscreen() {}

// ---------------------------------------------------------------------------
// The working folder
// ---------------------------------------------------------------------------

// The folder the game runs in, in the library's text format, for the message
// that names it, however long. Windows gives it in full only as UTF-16.
char *workfolder()
{
    wchar_t *wide = _wgetcwd(NULL, 0);
    if (!wide)
        return NULL;
    int size = uconvert_size((const char *)wide, U_UNICODE, U_CURRENT);
    char *dir = (char *)malloc(size);
    if (dir)
        do_uconvert((const char *)wide, U_UNICODE, dir, U_CURRENT, size);
    free(wide);
    return dir;
}
