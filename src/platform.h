// Gobbledot: what differs by platform, behind the same few functions. The
// build takes platform_x11.cpp (over window_x11.cpp, retrace_x11.cpp,
// ending_x11.cpp and the sound driver of sound_linux.cpp),
// platform_windows.cpp, or for a web page platform_web.cpp with
// retrace_web.cpp. The in-process tests link the same files the game does.
// Each function: who calls it, and when.
#pragma once

// setup() (main.cpp), before allegro_init(): what the library must be told
// before it starts (the window's name and icon).
void platformstart();

// setup(), as soon as the library is up, before any message: how a message
// box shows its text.
void platformmessages();

// setup(), right after platformmessages(): the window's close button, and
// on X11 the signals by which a desktop or a terminal ends a program (SIGTERM
// at logout, SIGINT for Ctrl+C, SIGHUP when the terminal closes), set
// `quitasked` and wake the game-over screen's wait, so the game ends as by ESC,
// through shutdown(). A signal ignored when the program started (nohup) stays
// ignored. The signal also ends a message box that is up (its program), and
// no box shows after it: its text is not printed either. A lost connection to
// the X server ends the process at once with status 1, running none of the
// library's shutdown (whose locks its threads may hold). On Windows a program
// is asked to end through its window (the close button, or the WM_CLOSE that
// taskkill sends): the close button's callback hears both.
void startquit();

// shutdown(), once the library is closed: a game a signal ended then ends as
// that signal would have ended it (status 128 + its number); else it returns.
void endquit();

// setup(), just before set_gfx_mode(): on X11 the library's wait for its
// window's map, which has no bound of its own, is ended by a quit (the game
// then goes on to its end through shutdown(), no box shown) and by a bound of
// some seconds.
void beforewindow();

// setup(), before install_sound(): the sound drivers the platform adds to the
// library's own, ahead of them. On Linux the game's own driver on the
// desktop's sound server (sound_linux.cpp); elsewhere the library's stand.
void platformsound();

// shutdown(), as soon as the retrace wait has let go: the window leaves the
// screen at once, so that a quit is seen within a frame while the sound
// fades out unseen.
void hidewindow();

// setup(), once the window is open: the icons and the rest a desktop reads
// off the window. On X11 first: a window no window manager has mapped within
// beforewindow()'s bound ends the game with status 1 and a line on stdout
// that says so (no box: it would not be mapped either).
void platformwindow();

// setup(), once the window is open, after platformwindow(): the retrace wait
// finds out what retrace it can wait for.
void startretrace();

// setup(), after startretrace(): the wait for a key hears of each key going
// down or up.
void startkeywait();

// shutdown() (main.cpp), before the library closes: the retrace wait lets go
// of what it holds.
void stopretrace();

// showframe() (show.cpp), every frame, just before what changed is copied to
// the screen and just after. Between them they put the retrace wait before or
// after the copy: after on X11 (the frame is flushed to the X server, the
// vblank waited for, and the keys read afresh; a compositor shows each frame
// whole, an X server without one may show a copy torn); before on Windows, so
// that no copy tears.
void beforecopy();
void aftercopy();

// In beforecopy() or aftercopy(): waits for the next retrace; the keys tested
// next are at most one retrace old. Where no retrace comes it still returns
// within a bound, so a quit asked meanwhile is seen within a frame.
void waitretrace();

// Every pass of the game-over screen (gameloop(), world.cpp), over a still
// screen: returns once a key has gone down or up, or a quit was asked, since it
// last returned (at once if one was meanwhile), and the keys are tested again.
// On X11 it sleeps until then; on Windows it waits for the next retrace.
void waitkey();

// showgameover() (show.cpp), once its lines are drawn straight onto the
// screen, and in aftercopy() on X11: what was drawn goes to the display now.
void flushscreen();

// need() (main.cpp), for the message that names the working folder: the
// folder's whole name in the library's text format, however long, in memory
// the caller frees; NULL where it cannot be told.
char *workfolder();
