// Gobbledot: what an X11 window needs of the game, for the X11 platform's
// entry points (platform_x11.cpp): the window's name, icons and process, the
// message box that shows its text as it is and goes with a quit, and the
// flush of a copied frame to the X server. The retrace wait, the key reading
// right after it, and the game-over screen's wait for a key are in
// retrace_x11.cpp; the working folder's name in folder_unix.cpp.
#include "gobbledot.h"
#include "x11.h"

#include <xalleg.h>
#include <allegro/platform/aintunix.h>  // XLOCK
#include <X11/Xatom.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "gobbledot.xpm"
#include "gobbledot-16.xpm"
extern "C" void *allegro_icon;  // the library's own X11 window icon, an XPM

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

void x11start()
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
//   The box's environment is made before xmessage starts, and posix_spawnp
// starts it with nothing done in between: a child forked from a program with
// other threads must not allocate, as one of the library's threads may hold
// the allocator's lock at that moment, and the game would wait for ever on a
// box that never shows.
//   A quit's signal ends the box's program (SIGTERM, at its default in the
// box whatever the game started with), and the game goes on to its end
// without the text: after a quit no box shows, and none is left standing.
// The box's process id is cleared before it is reaped, so the handler never
// signals an id the system may have given to another process.
static std::atomic<pid_t> boxpid;

// In a signal's handler.
void x11endbox()
{
    pid_t pid = boxpid;
    if (pid > 0)
        kill(pid, SIGTERM);
}

static void showmessage(const char *msg)
{
    if (quitasked)
        return;
    size_t len = strlen(msg);
    char *text = (char *)malloc(len + 2);
    if (!text)
        return;
    snprintf(text, len + 2, "%s%s", msg, len && msg[len - 1] == '\n' ? "" : "\n");
    static char utf8[] = "LC_ALL=C.UTF-8";
    size_t n = 0, k = 0;
    while (environ[n])
        n++;
    char **env = (char **)malloc((n + 2) * sizeof *env);
    if (env) {
        for (size_t i = 0; i < n; i++)
            if (strncmp(environ[i], "LC_ALL=", 7) != 0)
                env[k++] = environ[i];
        env[k++] = utf8;
        env[k] = NULL;
    }
    char xmessage[] = "xmessage", xrm[] = "-xrm", intl[] = "*international: true", buttons[] = "-buttons",
         ok101[] = "OK:101", deflt[] = "-default", ok[] = "OK", center[] = "-center";
    char *argv[] = {xmessage, xrm, intl, buttons, ok101, deflt, ok, center, text, NULL};
    posix_spawnattr_t attr;
    sigset_t none, term;
    sigemptyset(&none);
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setsigdefault(&attr, &term);
    posix_spawnattr_setsigmask(&attr, &none);
    pid_t pid;
    int answer = 0;
    if (env && posix_spawnp(&pid, "xmessage", NULL, &attr, argv, env) == 0) {
        boxpid = pid;
        if (quitasked)  // asked before the id was there to be read
            kill(pid, SIGTERM);
        siginfo_t info = {};
        while (waitid(P_PID, pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR)
            ;
        boxpid = 0;
        waitpid(pid, NULL, 0);
        answer = info.si_code == CLD_EXITED ? info.si_status : -1;
    }
    posix_spawnattr_destroy(&attr);
    if (answer != 101 && !quitasked)
        fputs(text, stdout);
    free(env);
    free(text);
}

void x11messages()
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

void x11window()
{
    x11endmapwait();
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
}

// ---------------------------------------------------------------------------
// Showing a frame
// ---------------------------------------------------------------------------

// What was copied goes to the X server now: left in the connection's buffer
// it would wait for the library's next sync, up to 10 ms later.
void x11flush()
{
    XLOCK();
    XFlush(_xwin.display);
    XUNLOCK();
}

// The library's window unmapped, and the X server told now: the window
// manager takes its frame away with it.
void x11hide()
{
    XLOCK();
    if (_xwin.display && _xwin.wm_window) {
        XUnmapWindow(_xwin.display, _xwin.wm_window);
        XSync(_xwin.display, False);
    }
    XUNLOCK();
}
