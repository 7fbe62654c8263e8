// The game's frames shown the way it first showed them, for the end-to-end
// comparison: a no-op 200 Hz timer that keeps the library's X11 retrace at its
// full rate, vsync(), one copy of the whole buffer every frame, and the
// game-over lines drawn again every retrace.
#include "gobbledot.h"

static int16_t over;

static void tick() {}
END_OF_STATIC_FUNCTION(tick)

void startretrace()
{
    LOCK_FUNCTION(tick);
    install_int_ex(tick, BPS_TO_TIMER(200));
}

void waitretrace()
{
    if (over) {
        textout_ex(screen, font, "GAME OVER!", SCREEN_W / 2 - 50, SCREEN_H / 2, 0, -1);
        textout_ex(screen, font, "Press ESC to quit or SPACE for another game", SCREEN_W / 2 - 190,
                   SCREEN_H / 2 + 20, 0, -1);
    }
    vsync();
}

void showframe()
{
    over = 0;
    vsync();
    blit(buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
}

void showgameover()
{
    over = 1;
}
