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
    textout_ex(screen, font, gameovertext, gameoverx, gameovery, 0, -1);
    textout_ex(screen, font, choicetext, choicex, choicey, 0, -1);
}
