// One frame of play: the hero's keys, pickups, ball pairs and lives.
#include "world.h"

#include <algorithm>

class frame : public ::testing::Test {
protected:
    void SetUp() override { quietworld(); }
    void TearDown() override { releasekeys(); }
};

// One step of 3 a frame; a key blocked by its bound lets the next key try.
struct keycase {
    const char *name;
    std::vector<int> keys;
    int x, y;
    int xafter, yafter;
};

class keys : public frame, public ::testing::WithParamInterface<keycase> {};

TEST_P(keys, movehero)
{
    const keycase &c = GetParam();
    Gob.x = c.x;
    Gob.y = c.y;
    for (int k : c.keys)
        key[k] = 1;
    playframe();
    EXPECT_EQ(Gob.x, c.xafter);
    EXPECT_EQ(Gob.y, c.yafter);
    EXPECT_EQ(Gob.lives, 3);
}

INSTANTIATE_TEST_SUITE_P(
    hero, keys,
    ::testing::Values(
        keycase{"none", {}, 100, 300, 100, 300},
        keycase{"right", {KEY_RIGHT}, 100, 300, 103, 300},
        keycase{"left", {KEY_LEFT}, 100, 300, 97, 300},
        keycase{"up", {KEY_UP}, 100, 300, 100, 297},
        keycase{"down", {KEY_DOWN}, 100, 300, 100, 303},
        keycase{"rightbeatsall", {KEY_RIGHT, KEY_LEFT, KEY_UP, KEY_DOWN}, 100, 300, 103, 300},
        keycase{"leftbeatsupanddown", {KEY_LEFT, KEY_UP, KEY_DOWN}, 100, 300, 97, 300},
        keycase{"upbeatsdown", {KEY_UP, KEY_DOWN}, 100, 300, 100, 297},
        keycase{"rightlaststep", {KEY_RIGHT}, 616, 300, 619, 300},
        keycase{"rightatbound", {KEY_RIGHT}, 617, 300, 617, 300},
        keycase{"rightblockedletsleft", {KEY_RIGHT, KEY_LEFT}, 617, 300, 614, 300},
        keycase{"thrownpastright", {KEY_RIGHT}, 630, 300, 630, 300},
        keycase{"thrownpastrightleftworks", {KEY_LEFT}, 630, 300, 627, 300},
        keycase{"leftlaststep", {KEY_LEFT}, 4, 300, 1, 300},
        keycase{"leftatbound", {KEY_LEFT}, 3, 300, 3, 300},
        keycase{"leftblockedletsup", {KEY_LEFT, KEY_UP}, 3, 300, 3, 297},
        keycase{"upatbound", {KEY_UP}, 100, 3, 100, 3},
        keycase{"upblockedletsdown", {KEY_UP, KEY_DOWN}, 100, 3, 100, 6},
        keycase{"downlaststep", {KEY_DOWN}, 100, 456, 100, 459},
        keycase{"downatbound", {KEY_DOWN}, 100, 457, 100, 457},
        keycase{"allblocked", {KEY_RIGHT, KEY_DOWN}, 617, 457, 617, 457}),
    [](const auto &info) { return std::string(info.param.name); });

// What the hero meets in a frame: score, lives, the throw and the sounds.
struct meetcase {
    const char *name;
    int flower[2];   // flower offset from the hero, after the frame's step
    int heart[2];    // heart offset, or hidden when {99, 99}
    int balls;       // how many balls land on the hero
    int score, lives;
    std::vector<voice_t> heard;
};

class meets : public frame, public ::testing::WithParamInterface<meetcase> {};

TEST_P(meets, scoresandcharges)
{
    const meetcase &c = GetParam();
    key[KEY_RIGHT] = 1;  // the hero steps to (103, 300) first
    int hx = 103, hy = 300;
    flower = {(int16_t)(hx + c.flower[0]), (int16_t)(hy + c.flower[1]), 0};
    if (c.heart[0] != 99)
        hrt = {(int16_t)(hx + c.heart[0]), (int16_t)(hy + c.heart[1]), 0};
    ball_t *balls[] = {&b1, &b2, &b3, &b4};
    for (int i = 0; i < c.balls; i++)
        landball(balls[i], hx + 5 * i - 5, hy - 5, 5 - i, +1, +1);

    unsigned seed = 77;
    srand(seed);
    int throwx = rand() % SCREEN_W, throwy = rand() % SCREEN_H;
    srand(seed);
    playframe();

    EXPECT_EQ(Gob.score, c.score);
    EXPECT_EQ(Gob.lives, c.lives);
    EXPECT_EQ(flower.taken, c.score);
    bool hearttaken = c.lives - 3 + (c.balls > 0) == 1;
    if (hearttaken) {
        EXPECT_EQ(hrt.x, -50);
        EXPECT_EQ(hrt.y, -50);
    }
    if (c.balls > 0) {
        EXPECT_EQ(Gob.x, throwx);
        EXPECT_EQ(Gob.y, throwy);
    } else {
        EXPECT_EQ(Gob.x, hx);
        EXPECT_EQ(Gob.y, hy);
    }
    std::vector<voice_t> heard = playing();
    heard.erase(std::remove(heard.begin(), heard.end(), voice_t{"boing", 15}), heard.end());
    std::sort(heard.begin(), heard.end(), [](auto &a, auto &b) { return a.sample < b.sample; });
    EXPECT_EQ(heard, c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    hero, meets,
    ::testing::Values(
        meetcase{"nothing", {11, 0}, {0, 11}, 0, 0, 3, {}},
        meetcase{"flower", {10, 10}, {99, 99}, 0, 1, 3, {{"applause", 128}}},
        meetcase{"flowerfarcorner", {-10, -10}, {99, 99}, 0, 1, 3, {{"applause", 128}}},
        meetcase{"heart", {11, 0}, {-10, 10}, 0, 0, 4, {{"cheer", 128}}},
        meetcase{"flowerandheart", {0, 0}, {0, 0}, 0, 1, 4, {{"applause", 128}, {"cheer", 128}}},
        meetcase{"oneball", {11, 0}, {99, 99}, 1, 0, 2, {{"ouch", 128}}},
        meetcase{"fourballsonelife", {11, 0}, {99, 99}, 4, 0, 2, {{"ouch", 128}}},
        meetcase{"heartandball", {11, 0}, {5, 5}, 1, 0, 3, {{"cheer", 128}, {"ouch", 128}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Each of the six pairs sees the balls as the pairs before it left them, so
// with all four on one spot the order decides every speed and direction.
TEST_F(frame, sixpairsinorder)
{
    landball(&b1, 300, 200, 5, +1, +1);
    landball(&b2, 300, 200, 4, +1, -1);
    landball(&b3, 300, 200, 3, -1, +1);
    landball(&b4, 300, 200, 2, -1, -1);
    playframe();

    const ball_t *balls[] = {&b1, &b2, &b3, &b4};
    const int speed[] = {4, 2, 3, 5};
    const int xdir[] = {+1, -1, -1, +1};
    const int ydir[] = {-1, -1, +1, +1};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE("ball " + std::to_string(i + 1));
        EXPECT_EQ(balls[i]->x, 300);
        EXPECT_EQ(balls[i]->y, 200);
        EXPECT_EQ(balls[i]->xspeed, speed[i]);
        EXPECT_EQ(balls[i]->yspeed, speed[i]);
        EXPECT_EQ(balls[i]->xdir, xdir[i]);
        EXPECT_EQ(balls[i]->ydir, ydir[i]);
    }
    EXPECT_EQ(collision, 1);
    EXPECT_EQ(playing(), std::vector<voice_t>(6, {"boing", 128}));
}

// Two overlapping balls stay locked: they touch, reverse and swap speeds in
// every frame, with a boing each time, drifting along together.
TEST_F(frame, lockedpairboingseveryframe)
{
    b1 = {100, 200, 5, 5, +1, +1};
    b2 = {100, 200, 2, 2, -1, +1};
    for (int f = 0; f < 6; f++) {
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        hush();
        playframe();
        EXPECT_EQ(collision, 0) << "the last pair tested is b3 with b4";
        EXPECT_EQ(bounce(b1, b2), 1);
        std::vector<voice_t> heard = playing();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), voice_t{"boing", 15}), 2)
            << "one from the frame, one from the check";
    }
    EXPECT_GT(b1.y, 200 + 6 * 2) << "drifting down together";
}
