// Gobbledot: what a web page needs of the game (platform.h). The library's
// drivers for the page (web/allegro/) do the work: the message box is a
// dialog of the page and the screen goes onto the canvas on each animation
// frame. The waits are in retrace_web.cpp.
#include "gobbledot.h"

void platformstart() {}

// The library's message box is the page's dialog, which shows any text.
void platformmessages() {}

// A page has no close button of the game's own, and no signals: the player
// leaves with ESC, or by closing the page, which ends everything at once.
volatile sig_atomic_t quitasked;
void startquit() {}
void endquit() {}

// A page has no window icons to set: the page's own icon stands.
void beforewindow() {}
void platformwindow() {}

// The page's own sound driver is in the library's list already
// (web/allegro/); the canvas stays on the page, which says the game is over.
void platformsound() {}
void hidewindow() {}

// The frame is composed and copied, then the game sleeps until the next
// animation frame, which puts what was copied onto the canvas.
void beforecopy() {}

void aftercopy()
{
    waitretrace();
}

// What was drawn on the screen goes onto the canvas at the next animation
// frame, which a page gives while it is shown.
void flushscreen() {}
