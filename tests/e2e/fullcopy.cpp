// The game's frames shown the way it first showed them, for the end-to-end
// comparison: vsync(), then one copy of the whole buffer every frame; the
// game-over lines straight onto the screen.
#include "gobbledot.h"

void showframe()
{
    vsync();
    blit(buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
}

void showgameover()
{
    textout_ex(screen, font, "GAME OVER!", SCREEN_W / 2 - 50, SCREEN_H / 2, 0, -1);
    textout_ex(screen, font, "Press ESC to quit or SPACE for another game", SCREEN_W / 2 - 190,
               SCREEN_H / 2 + 20, 0, -1);
}
