// Gobbledot: what differs by platform, behind the same few functions. The
// build takes platform_x11.cpp with retrace_x11.cpp, or platform_windows.cpp,
// or for a web page platform_web.cpp with retrace_web.cpp;
// the in-process tests take the X11 ones through tests/harness/platform_test.cpp.
// Each function: who calls it, and when.
#pragma once

// setup() (main.cpp), before allegro_init(): what the library must be told
// before it starts (the window's name and icon).
void platformstart();

// setup(), as soon as the library is up, before any message: how a message
// box shows its text.
void platformmessages();

// setup(), once the window is open: the icons and the rest a desktop reads
// off the window.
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
// after the copy: after on X11, where nothing can tear (the frame is flushed
// to the X server, the vblank waited for, and the keys read afresh); before on
// Windows, so that no copy tears.
void beforecopy();
void aftercopy();

// In beforecopy() or aftercopy(): waits for the next retrace; the keys tested
// next are at most one retrace old.
void waitretrace();

// Every pass of the game-over screen (gameloop(), world.cpp), over a still
// screen: returns once a key has gone down or up since it last returned (at
// once if one did meanwhile), and the keys are tested again. On X11 it sleeps
// until then; on Windows it waits for the next retrace.
void waitkey();

// showgameover() (show.cpp), once its lines are drawn straight onto the
// screen, and in aftercopy() on X11: what was drawn goes to the display now.
void flushscreen();

// main.cpp, for the messages that name the working folder and for the patch
// list's full path: the folder's name in the library's text format, or "".
void workfolder(char *dir, int size);
