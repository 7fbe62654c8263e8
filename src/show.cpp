// Gobbledot: showing a frame on the screen.
#include "gobbledot.h"

// ---------------------------------------------------------------------------
// Showing the frame
// ---------------------------------------------------------------------------
struct box_t {
    int16_t x, y, w, h;
};

// Where each sprite stood in the last frame shown, in drawing order, and what
// its score line said.
static box_t shown[7];
static int16_t shownscore, shownlives;
static int16_t wholescreen = 1;  // the screen may not hold the last frame

static box_t boxof(BITMAP *sprite, int16_t x, int16_t y)
{
    return {x, y, (int16_t)sprite->w, (int16_t)sprite->h};
}

static void copybox(box_t b)
{
    blit(buffer, screen, b.x, b.y, b.x, b.y, b.w, b.h);
}

// A sprite's old and new places: one copy when they overlap, else two.
static void copymoved(box_t was, box_t now)
{
    int16_t x0 = MIN(was.x, now.x), y0 = MIN(was.y, now.y);
    int16_t x1 = MAX(was.x + was.w, now.x + now.w), y1 = MAX(was.y + was.h, now.y + now.h);
    if (x1 - x0 <= was.w + now.w && y1 - y0 <= was.h + now.h) {
        copybox({x0, y0, (int16_t)(x1 - x0), (int16_t)(y1 - y0)});
    } else {
        copybox(was);
        copybox(now);
    }
}

// Only what differs from the last frame shown reaches the screen: the old and
// new box of each sprite that moved, and the score line when it changed. A
// pixel no moving sprite covers, now or before, is as it was. The whole buffer
// goes when the screen may hold something else (a new game's first frame,
// after the game-over lines).
//
// The platform puts the retrace wait before the copy or after it (platform.h).
void showframe()
{
    box_t now[7] = {boxof(heart, hrt.x, hrt.y),   boxof(rose, flower.x, flower.y),
                    boxof(character, Gob.x, Gob.y), boxof(ball1, b1.x, b1.y),
                    boxof(ball2, b2.x, b2.y),       boxof(ball3, b3.x, b3.y),
                    boxof(ball4, b4.x, b4.y)};
    beforecopy();
    if (wholescreen) {
        blit(buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        wholescreen = 0;
    } else {
        if (Gob.score != shownscore || Gob.lives != shownlives)
            copybox({0, 0, (int16_t)SCREEN_W, (int16_t)text_height(font)});
        for (int i = 0; i < 7; i++)
            if (now[i].x != shown[i].x || now[i].y != shown[i].y)
                copymoved(shown[i], now[i]);
    }
    for (int i = 0; i < 7; i++)
        shown[i] = now[i];
    shownscore = Gob.score;
    shownlives = Gob.lives;
    aftercopy();
}

// The game-over lines, over the last frame shown; the next frame shown is
// whole again.
void showgameover()
{
    textout_ex(screen, font, "GAME OVER!", SCREEN_W / 2 - 50, SCREEN_H / 2, 0, -1);
    textout_ex(screen, font, "Press ESC to quit or SPACE for another game", SCREEN_W / 2 - 190,
               SCREEN_H / 2 + 20, 0, -1);
    flushscreen();
    wholescreen = 1;
}
