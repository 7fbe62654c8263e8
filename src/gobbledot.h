// Gobbledot: the records of the world and the globals every part of the game shares.
#pragma once

#include <allegro.h>
#include <csignal>
#include <cstdint>

#include "platform.h"

// ---------------------------------------------------------------------------
// Records. Positions are the top-left pixel of a sprite.
// ---------------------------------------------------------------------------
struct ball_t {
    int16_t x, y;
    int16_t xspeed, yspeed;  // pixels per frame, always equal for one ball
    int16_t xdir, ydir;      // +1 or -1
};

struct Gobbledot_t {
    int16_t x, y;
    int16_t score;
    int16_t lives;
};

struct pickup_t {
    int16_t x, y;
    int16_t taken;  // flower only: collected this frame, move it before drawing
};

// A sprite where the last frame drew it.
struct sprite_t {
    BITMAP *bitmap;
    int16_t x, y;
};

// ---------------------------------------------------------------------------
// The window and the words the player reads in it, each written here alone
// (the tests read them from here too: one declaration a line).
// ---------------------------------------------------------------------------
const int16_t windoww = 640;  // SCREEN_W once it is open
const int16_t windowh = 480;  // SCREEN_H
// The welcome box, before the first game (main.cpp).
const char welcometext[] = "Gobbledot v.1.0 \n\n Arrow keys move Gobbledot, Esc quits \n\n Click OK to start!";
// The game-over lines and where each begins (show.cpp).
const char gameovertext[] = "GAME OVER!";
const int16_t gameoverx = windoww / 2 - 50;
const int16_t gameovery = windowh / 2;
const char choicetext[] = "Press ESC to quit or SPACE for another game";
const int16_t choicex = windoww / 2 - 190;
const int16_t choicey = windowh / 2 + 20;

// ---------------------------------------------------------------------------
// Assets, loaded once by setup() (main.cpp).
// ---------------------------------------------------------------------------
extern BITMAP *character, *ball1, *ball2, *ball3, *ball4, *rose, *heart, *buffer;
extern SAMPLE *hit, *gotit, *boing, *cheer;
extern MIDI *music;

// ---------------------------------------------------------------------------
// The world, rewritten by every new game (world.cpp).
// ---------------------------------------------------------------------------
extern Gobbledot_t Gob;
extern ball_t b1, b2, b3, b4;
extern pickup_t flower, hrt;
extern int16_t collision, temp;
extern int16_t rolledover1, rolledover2, rolledover3, rolledover4;

// Set by the platform once the window's close button was clicked or the
// program was told to end (platform.h): the game ends as by ESC, and no other
// game starts.
extern volatile sig_atomic_t quitasked;

// checks.cpp: whether a file is of a plain form the library reads safely:
// 0 when it is, or in a few words why not ("" when there is no file to read).
const char *bmpfault(const unsigned char *d, int64_t n, int maxw, int maxh);
const char *wavfault(const unsigned char *d, int64_t n);
const char *midifault(const unsigned char *d, int64_t n);
const char *bitmapfault(const char *file, int maxw, int maxh);
const char *samplefault(const char *file);
const char *songfault(const char *file);

// main.cpp
void setup();
void shutdown();

// world.cpp
void initgame();
void moveballs(ball_t *ball);
int16_t bounce(ball_t a, ball_t b);
void changedir(ball_t *a, ball_t *b);
int16_t gobhit(Gobbledot_t player, ball_t ball);
void playframe();
void gameloop();

// render.cpp
void redraw();
void drawframe();
// What the last frame drew, in drawing order: what showframe() copies.
const int16_t maxdrawn = 16;  // room for more sprites than a frame has
extern sprite_t drawn[maxdrawn];
extern int16_t ndrawn;

// show.cpp
void showframe();
void showgameover();
