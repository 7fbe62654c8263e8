// Gobbledot: the waits of the game in a web page (platform.h). The game
// sleeps in them and the page runs on (emscripten's Asyncify): the retrace
// wait is the library's vsync(), which sleeps until the next animation frame,
// so gameloop() runs as it is at the display's pace; a hidden page gets no
// animation frames and the game waits, with no burst of frames after.
#include "gobbledot.h"

// The retrace is the page's animation frame, always there.
void startretrace() {}
void stopretrace() {}

void waitretrace()
{
    vsync();
}

// The game-over screen sleeps until a key goes down or up.
void startkeywait() {}

void waitkey()
{
    keyboard_driver->wait_for_input();
}
