// Gobbledot: the game's platform in an X11 window (platform.h). The work is
// in window_x11.cpp and retrace_x11.cpp; here the game's entry points, and the
// order of copy and retrace wait.
#include "gobbledot.h"
#include "x11.h"
#include "sound_linux.h"

void platformstart() { x11start(); }
void platformmessages() { x11messages(); }
void startquit() { x11startquit(); }
void endquit() { x11endquit(); }
void beforewindow() { x11startmapwait(); }
void platformwindow() { x11window(); }
void platformsound() { registersound(); }
void hidewindow() { x11hide(); }
void startretrace() { x11startretrace(); }
void startkeywait() { x11startkeywait(); }
void stopretrace() { x11stopretrace(); }
void waitretrace() { x11waitretrace(); }
void waitkey() { x11waitkey(); }
void flushscreen() { x11flush(); }

// Each frame is copied as soon as it is composed, sent to the X server at
// once, and the vblank waited for after it, which reads the keys afresh: the
// keys a frame shows are as fresh as they can be. Under a compositing window
// manager the window's picture reaches the screen whole; an X server without
// one puts the copy straight on the screen, where it can tear.
void beforecopy() {}

void aftercopy()
{
    flushscreen();
    waitretrace();
}
