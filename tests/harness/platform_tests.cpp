// The in-process tests' platform: the game's X11 platform (platform_x11.cpp)
// over the same X11 code, with a place for a test to look in as each retrace
// wait begins and as the wait stops (platform_tests.h).
#include "gobbledot.h"
#include "platform_tests.h"
#include "x11.h"
#include "sound_linux.h"

void (*atwait)();
void (*atstop)();

void platformstart() { x11start(); }
void platformmessages() { x11messages(); }
void startquit() { x11startquit(); }
void endquit() { x11endquit(); }
void platformwindow() { x11window(); }
void platformsound() { registersound(); }
void hidewindow() { x11hide(); }
void startretrace() { x11startretrace(); }
void startkeywait() { x11startkeywait(); }
void waitkey() { x11waitkey(); }
void flushscreen() { x11flush(); }

void stopretrace()
{
    if (atstop)
        atstop();
    x11stopretrace();
}

void waitretrace()
{
    if (atwait)
        atwait();
    x11waitretrace();
}

// The game's order: the copy, then the wait.
void beforecopy() {}

void aftercopy()
{
    flushscreen();
    waitretrace();
}
