// Gobbledot: the world, the rules of play and the game loop.
#include "gobbledot.h"

#include <cstdlib>
#include <ctime>

// ---------------------------------------------------------------------------
// The world
// ---------------------------------------------------------------------------
Gobbledot_t Gob;
ball_t b1, b2, b3, b4;
pickup_t flower, hrt;
int16_t collision, temp;
int16_t rolledover1, rolledover2, rolledover3, rolledover4;

// A on B: A's x and y each within B's plus or minus r, bounds included.
// A square of positions, not a circle.
static int16_t touches(int ax, int ay, int bx, int by, int r)
{
    return bx - r <= ax && ax <= bx + r && by - r <= ay && ay <= by + r;
}

static void effect(SAMPLE *sample, int pan)
{
    play_sample(sample, 255, pan, 1000, 0);
}

static void newball(ball_t *ball, int16_t speed, int16_t xdir, int16_t ydir)
{
    ball->xspeed = speed;
    ball->yspeed = speed;
    ball->xdir = xdir;
    ball->ydir = ydir;
    ball->x = rand() % SCREEN_W;
    ball->y = rand() % SCREEN_H;
}

// ---------------------------------------------------------------------------
// A new game. The order of the rand() calls fixes which number lands where.
// ---------------------------------------------------------------------------
void initgame()
{
    Gob.x = SCREEN_W / 2;
    Gob.y = SCREEN_H / 2;
    Gob.score = 0;
    Gob.lives = 1;
    collision = 0;
    hrt.x = -50;  // hidden: wholly off screen, and out of the hero's reach
    hrt.y = -50;

    srand(time(NULL));
    newball(&b1, 5, +1, +1);
    newball(&b2, 4, +1, -1);
    newball(&b3, 3, -1, +1);
    newball(&b4, 2, -1, -1);

    // No margin here, unlike a flower moved after it was collected.
    flower.x = rand() % SCREEN_W;
    flower.y = rand() % SCREEN_H;
    flower.taken = 0;

    rolledover1 = rolledover2 = rolledover3 = rolledover4 = 0;

    play_midi(music, 1);  // looped; a later game restarts the song
    redraw();
}

// ---------------------------------------------------------------------------
// Balls
// ---------------------------------------------------------------------------

// A ball on or past a wall flips every frame, whichever way it is going,
// so one that stands a full step beyond a wall jitters there.
void moveballs(ball_t *ball)
{
    if (ball->x >= SCREEN_W - 22 || ball->x <= 0)
        ball->xdir = -ball->xdir;
    ball->x += ball->xspeed * ball->xdir;
    if (ball->y >= SCREEN_H - 22 || ball->y <= 0)
        ball->ydir = -ball->ydir;
    ball->y += ball->yspeed * ball->ydir;
}

// Two balls touch: boing, panned by where the first one is.
int16_t bounce(ball_t a, ball_t b)
{
    int16_t result = touches(a.x, a.y, b.x, b.y, 15);
    if (result == 1) {
        int pan = 128;
        if (a.x >= (2 * SCREEN_W) / 3)
            pan = 240;
        else if (a.x <= SCREEN_W / 3)
            pan = 15;
        effect(boing, pan);
    }
    return result;
}

// Touching balls reverse on each axis where they go opposite ways, and
// swap speeds. Positions stay, so a pair still touching is answered again.
void changedir(ball_t *a, ball_t *b)
{
    if (a->xdir != b->xdir) {
        a->xdir = -a->xdir;
        b->xdir = -b->xdir;
    }
    if (a->ydir != b->ydir) {
        a->ydir = -a->ydir;
        b->ydir = -b->ydir;
    }
    temp = a->xspeed;
    a->xspeed = b->xspeed;
    b->xspeed = temp;
    temp = a->yspeed;
    a->yspeed = b->yspeed;
    b->yspeed = temp;
}

int16_t gobhit(Gobbledot_t player, ball_t ball)
{
    return touches(player.x, player.y, ball.x, ball.y, 15);
}

static void ballpair(ball_t *first, ball_t *second)
{
    collision = bounce(*first, *second);
    if (collision == 1)
        changedir(first, second);
}

// ---------------------------------------------------------------------------
// One frame of play, without drawing it.
// ---------------------------------------------------------------------------
void playframe()
{
    moveballs(&b1);
    moveballs(&b2);
    moveballs(&b3);
    moveballs(&b4);

    // One step a frame; a key blocked by its bound lets the next one try.
    if (key[KEY_RIGHT] && Gob.x + 3 < SCREEN_W - 20)
        Gob.x += 3;
    else if (key[KEY_LEFT] && Gob.x - 3 > 0)
        Gob.x -= 3;
    else if (key[KEY_UP] && Gob.y - 3 > 0)
        Gob.y -= 3;
    else if (key[KEY_DOWN] && Gob.y + 3 < SCREEN_H - 20)
        Gob.y += 3;

    if (touches(Gob.x, Gob.y, flower.x, flower.y, 10)) {
        Gob.score += 1;
        flower.taken = 1;  // the renderer moves it before drawing it
        effect(gotit, 128);
    }

    if (touches(Gob.x, Gob.y, hrt.x, hrt.y, 10)) {
        Gob.lives += 1;
        hrt.x = -50;
        hrt.y = -50;
        effect(cheer, 128);
    }

    // Each pair sees the balls as the earlier pairs left them.
    ballpair(&b1, &b2);
    ballpair(&b1, &b3);
    ballpair(&b2, &b3);
    ballpair(&b2, &b4);
    ballpair(&b1, &b4);
    ballpair(&b3, &b4);

    // However many balls touch the hero, one life goes.
    rolledover1 = gobhit(Gob, b1);
    rolledover2 = gobhit(Gob, b2);
    rolledover3 = gobhit(Gob, b3);
    rolledover4 = gobhit(Gob, b4);
    if (rolledover1 == 1 || rolledover2 == 1 || rolledover3 == 1 || rolledover4 == 1) {
        Gob.lives -= 1;
        effect(hit, 128);
        Gob.x = rand() % SCREEN_W;  // anywhere, even on a ball: no grace
        Gob.y = rand() % SCREEN_H;
    }
}

// ---------------------------------------------------------------------------
// The game loop: games until the player quits.
// ---------------------------------------------------------------------------

// ESC, or a quit asked another way: the window's close button, or the
// desktop or terminal ending the program (platform.h).
static int quitting()
{
    return key[KEY_ESC] || quitasked;
}

void gameloop()
{
    for (;;) {
        while (!quitting() && Gob.lives > 0) {
            playframe();
            redraw();
        }

        // Over the last frame shown, until a quit or SPACE; with either already
        // there they never show. The lines are drawn once; the keys are tested
        // again after each wait for a key (platform.h): in an X11 window when
        // one goes down or up or a quit is asked, on Windows once a retrace.
        if (Gob.lives == 0 && !quitting() && !key[KEY_SPACE]) {
            showgameover();
            while (!quitting() && !key[KEY_SPACE])
                waitkey();
        }

        // SPACE held with ESC starts another game; a quit asked otherwise ends
        // the program whatever is held.
        if (quitasked || !key[KEY_SPACE])
            break;
        initgame();
    }
    shutdown();
}
