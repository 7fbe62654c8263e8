// A new game: every field it sets, and the order of its random draws.
#include "world.h"

#include <cstdlib>
#include <string>

// Fixes the clock, and so the seed, of the next new game.
static void clockat(long seconds)
{
    setenv("GOBBLEDOT_TIME", std::to_string(seconds).c_str(), 1);
}

class newgame : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("GOBBLEDOT_TIME"); }
};

TEST_F(newgame, resetseveryfieldinorder)
{
    const long now = 1797800000;
    // Leftovers of a finished game that must not survive.
    Gob = {7, 8, 9, 0};
    flower.taken = 1;
    collision = 1;
    rolledover1 = rolledover2 = rolledover3 = rolledover4 = 1;
    hrt = {100, 100, 0};

    srand(now);
    int draw[14];
    for (int &d : draw)
        d = rand();

    clockat(now);
    initgame();
    int next = rand();

    EXPECT_EQ(Gob.x, 320);
    EXPECT_EQ(Gob.y, 240);
    EXPECT_EQ(Gob.score, 0);
    EXPECT_EQ(Gob.lives, 1);
    EXPECT_EQ(collision, 0);
    EXPECT_EQ(rolledover1 + rolledover2 + rolledover3 + rolledover4, 0);

    const ball_t *balls[] = {&b1, &b2, &b3, &b4};
    const int speed[] = {5, 4, 3, 2}, xdir[] = {+1, +1, -1, -1}, ydir[] = {+1, -1, +1, -1};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE("ball " + std::to_string(i + 1));
        EXPECT_EQ(balls[i]->x, draw[2 * i] % windoww);
        EXPECT_EQ(balls[i]->y, draw[2 * i + 1] % windowh);
        EXPECT_EQ(balls[i]->xspeed, speed[i]);
        EXPECT_EQ(balls[i]->yspeed, speed[i]);
        EXPECT_EQ(balls[i]->xdir, xdir[i]);
        EXPECT_EQ(balls[i]->ydir, ydir[i]);
    }
    EXPECT_EQ(flower.x, draw[8] % windoww);
    EXPECT_EQ(flower.y, draw[9] % windowh);
    EXPECT_EQ(flower.taken, 0);

    // The first frame rolls for the heart: one draw, two more if it shows.
    bool shows = (draw[10] % windoww) % 300 == 0;
    if (shows) {
        EXPECT_EQ(hrt.x, draw[11] % windoww);
        EXPECT_EQ(hrt.y, draw[12] % windowh);
        EXPECT_EQ(next, draw[13]);
    } else {
        EXPECT_EQ(hrt.x, -50);
        EXPECT_EQ(hrt.y, -50);
        EXPECT_EQ(next, draw[11]);
    }
    EXPECT_GE(midi_pos, 0) << "the music is playing";
}

// Unlike a collected one, the flower of a new game may stand at the very edge.
TEST_F(newgame, flowerhasnomargin)
{
    long now = 1797800000;
    for (;; now++) {
        srand(now);
        for (int i = 0; i < 8; i++)
            rand();
        int x = rand() % windoww, y = rand() % windowh;
        if (x < 30 && y < 30)
            break;
    }
    srand(now);
    for (int i = 0; i < 8; i++)
        rand();
    int x = rand() % windoww, y = rand() % windowh;
    clockat(now);
    initgame();
    EXPECT_EQ(flower.x, x);
    EXPECT_EQ(flower.y, y);
}

// Two games started in the same second are laid out alike.
TEST_F(newgame, sameseconsamelayout)
{
    clockat(1797800123);
    initgame();
    ball_t first[] = {b1, b2, b3, b4};
    pickup_t firstflower = flower;
    Gob.lives = 0;
    initgame();
    ball_t again[] = {b1, b2, b3, b4};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(again[i].x, first[i].x);
        EXPECT_EQ(again[i].y, first[i].y);
    }
    EXPECT_EQ(flower.x, firstflower.x);
    EXPECT_EQ(flower.y, firstflower.y);
    EXPECT_EQ(Gob.lives, 1);
}
