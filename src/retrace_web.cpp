// Gobbledot: the waits of the game in a web page (platform.h). The game
// sleeps in them and the page runs on (emscripten's Asyncify): the retrace
// wait is the library's vsync(), which sleeps until the next animation frame,
// so gameloop() runs as it is at the display's pace; a hidden page gets no
// animation frames and the game waits, with no burst of frames after.
#include <emscripten.h>
#include "gobbledot.h"

// The page shows its own SPACE ("another game", for a touch screen) while the
// game-over screen waits for a key, and hides it again once play goes on: the
// page is told when the game starts or stops waiting for a key.
static bool waitingkey;

static void keywaiting(bool on)
{
    if (on == waitingkey)
        return;
    waitingkey = on;
    EM_ASM({ if (Module.keywaiting) Module.keywaiting(!!$0); }, on);
}

// The retrace is the page's animation frame, always there.
void startretrace() {}
void stopretrace() {}

void waitretrace()
{
    keywaiting(false);
    vsync();
}

// The game-over screen sleeps until a key goes down or up.
void startkeywait() {}

void waitkey()
{
    keywaiting(true);
    keyboard_driver->wait_for_input();
}
