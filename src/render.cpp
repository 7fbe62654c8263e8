// Gobbledot: drawing a frame into the back buffer; show.cpp puts it on the screen.
#include "gobbledot.h"

#include <cstdlib>

// A collected flower moves at drawing time, clamped inside a margin.
static void moveflower()
{
    flower.taken = 0;
    flower.x = rand() % SCREEN_W;
    if (flower.x <= 29)
        flower.x = 30;
    else if (flower.x > SCREEN_W - 40)
        flower.x = SCREEN_W - 40;
    flower.y = rand() % SCREEN_H;
    if (flower.y <= 29)
        flower.y = 30;
    else if (flower.y > SCREEN_H - 40)
        flower.y = SCREEN_H - 40;
}

// About 3 in 640 each frame the heart appears, or a showing one jumps.
static void rollheart()
{
    int16_t r = rand() % SCREEN_W;
    if (r % 300 == 0) {
        hrt.x = rand() % SCREEN_W;
        hrt.y = rand() % SCREEN_H;
    }
}

sprite_t drawn[maxdrawn];
int16_t ndrawn;

// Every sprite of a frame is drawn here, so that each is also listed for the
// copy to the screen.
static void drawsprite(BITMAP *sprite, int16_t x, int16_t y)
{
    draw_sprite(buffer, sprite, x, y);
    drawn[ndrawn++] = {sprite, x, y};
}

// Compose the whole frame in the back buffer; the screen is not touched.
void drawframe()
{
    clear_to_color(buffer, 15);
    if (flower.taken == 1)
        moveflower();
    rollheart();

    // Later sprites cover earlier ones: every ball covers the hero.
    ndrawn = 0;
    drawsprite(heart, hrt.x, hrt.y);
    drawsprite(rose, flower.x, flower.y);
    drawsprite(character, Gob.x, Gob.y);
    drawsprite(ball1, b1.x, b1.y);
    drawsprite(ball2, b2.x, b2.y);
    drawsprite(ball3, b3.x, b3.y);
    drawsprite(ball4, b4.x, b4.y);

    textprintf_ex(buffer, font, 0, 0, 0, -1, "Score: %d    Lives: %d", Gob.score, Gob.lives);
}

void redraw()
{
    drawframe();
    showframe();
}
