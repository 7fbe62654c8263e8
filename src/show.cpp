// Gobbledot: showing a frame on the screen.
#include "gobbledot.h"

// ---------------------------------------------------------------------------
// Showing the frame
// ---------------------------------------------------------------------------
struct box_t {
    int16_t x, y, w, h;
};

// The sprites of the last frame shown (drawframe() lists them, render.cpp), and
// what its score line said.
static sprite_t shown[maxdrawn];
static int16_t nshown;
static int16_t shownscore, shownlives;
static int16_t wholescreen = 1;  // the screen may not hold the last frame

static box_t boxof(sprite_t s)
{
    return {s.x, s.y, (int16_t)s.bitmap->w, (int16_t)s.bitmap->h};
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
// new box of each sprite that moved (or changed), and the score line when it
// changed. A pixel no moving sprite covers, now or before, is as it was. The
// whole buffer goes when the screen may hold something else: the first frame,
// and the first after the game-over lines (a new game started with SPACE held
// through the last frame follows a frame shown, and needs no more).
//
// The platform puts the retrace wait before the copy or after it (platform.h).
void showframe()
{
    beforecopy();
    if (wholescreen) {
        blit(buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        wholescreen = 0;
    } else {
        if (Gob.score != shownscore || Gob.lives != shownlives)
            copybox({0, 0, (int16_t)SCREEN_W, (int16_t)text_height(font)});
        for (int16_t i = 0; i < ndrawn || i < nshown; i++) {
            if (i >= nshown)
                copybox(boxof(drawn[i]));
            else if (i >= ndrawn)
                copybox(boxof(shown[i]));
            else if (drawn[i].bitmap != shown[i].bitmap || drawn[i].x != shown[i].x || drawn[i].y != shown[i].y)
                copymoved(boxof(shown[i]), boxof(drawn[i]));
        }
    }
    for (int16_t i = 0; i < ndrawn; i++)
        shown[i] = drawn[i];
    nshown = ndrawn;
    shownscore = Gob.score;
    shownlives = Gob.lives;
    aftercopy();
}

// The game-over lines, over the last frame shown; the next frame shown is
// whole again.
void showgameover()
{
    textout_ex(screen, font, gameovertext, gameoverx, gameovery, 0, -1);
    textout_ex(screen, font, choicetext, choicex, choicey, 0, -1);
    flushscreen();
    wholescreen = 1;
}
