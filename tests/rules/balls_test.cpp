// Balls: walls, touching, answering a touch, and the boing's pan.
#include "world.h"

#include <tuple>

// A ball's position along one axis over three steps.
struct wallcase {
    const char *name;
    bool vertical;
    int pos, dir, speed;
    int after[3];
};

class walls : public ::testing::TestWithParam<wallcase> {};

TEST_P(walls, stepsandflips)
{
    const wallcase &c = GetParam();
    ball_t ball = {300, 200, (int16_t)c.speed, (int16_t)c.speed, +1, +1};
    int16_t &pos = c.vertical ? ball.y : ball.x;
    int16_t &dir = c.vertical ? ball.ydir : ball.xdir;
    int16_t &other = c.vertical ? ball.x : ball.y;
    pos = c.pos;
    dir = c.dir;
    for (int i = 0; i < 3; i++) {
        moveballs(&ball);
        EXPECT_EQ(pos, c.after[i]) << "step " << i + 1;
    }
    // The other axis goes on undisturbed.
    EXPECT_EQ(other, (c.vertical ? 300 : 200) + 3 * c.speed);
}

INSTANTIATE_TEST_SUITE_P(
    ball, walls,
    ::testing::Values(
        wallcase{"inside", false, 300, -1, 4, {296, 292, 288}},
        wallcase{"reachesright", false, 617, +1, 5, {622, 617, 612}},
        wallcase{"onrightbound", false, 618, +1, 5, {613, 608, 603}},
        wallcase{"pastrightjitters", false, 630, +1, 5, {625, 630, 625}},
        wallcase{"leavingrightjitters", false, 619, -1, 5, {624, 619, 624}},
        wallcase{"enteringrightflipsonce", false, 619, +1, 5, {614, 609, 604}},
        wallcase{"slowpastrightjitters", false, 625, -1, 2, {627, 625, 627}},
        wallcase{"atleftjitters", false, 0, +1, 5, {-5, 0, -5}},
        wallcase{"crossesleft", false, 1, -1, 3, {-2, 1, 4}},
        wallcase{"pastbottomjitters", true, 470, +1, 5, {465, 470, 465}},
        wallcase{"reachesbottom", true, 457, +1, 2, {459, 457, 455}},
        wallcase{"onbottombound", true, 458, +1, 4, {454, 450, 446}},
        wallcase{"attop", true, 0, -1, 3, {3, 6, 9}}),
    [](const auto &info) { return std::string(info.param.name); });

// A ball stuck jittering past the right wall is set free when a touch turns
// it towards the wall: the wall then turns it back for good.
TEST(balls, touchfreesastuckball)
{
    ball_t stuck = {619, 200, 5, 5, -1, +1};
    ball_t other = {619, 210, 2, 2, +1, +1};
    moveballs(&stuck);
    moveballs(&stuck);
    ASSERT_EQ(stuck.x, 619);  // jittering: 624, 619, ...
    changedir(&stuck, &other);
    EXPECT_EQ(stuck.xdir, +1);
    EXPECT_EQ(stuck.xspeed, 2);
    moveballs(&stuck);
    moveballs(&stuck);
    EXPECT_EQ(stuck.x, 615);  // 617, 615: leftwards, clear of the wall
}

// Touch windows: squares of 31 by 31 positions around the other's corner.
class touch : public ::testing::TestWithParam<std::tuple<int, int, int>> {};

TEST_P(touch, withinfifteenonbothaxes)
{
    auto [dx, dy, touching] = GetParam();
    ball_t a = {300, 200, 5, 5, +1, +1};
    ball_t b = {(int16_t)(300 + dx), (int16_t)(200 + dy), 2, 2, -1, -1};
    Gobbledot_t hero = {(int16_t)(300 + dx), (int16_t)(200 + dy), 0, 1};
    hush();
    EXPECT_EQ(bounce(a, b), touching);
    EXPECT_EQ(gobhit(hero, a), touching);
    EXPECT_EQ(playing().size(), (size_t)touching) << "one boing for a touch, none otherwise";
}

INSTANTIATE_TEST_SUITE_P(
    ball, touch,
    ::testing::Values(std::make_tuple(0, 0, 1), std::make_tuple(15, 15, 1),
                      std::make_tuple(-15, -15, 1), std::make_tuple(15, -15, 1),
                      std::make_tuple(16, 0, 0), std::make_tuple(-16, 0, 0),
                      std::make_tuple(0, 16, 0), std::make_tuple(0, -16, 0),
                      std::make_tuple(16, 16, 0)));

// The boing's pan follows the first ball alone, the right-hand test first.
struct pancase {
    int ax, bx, pan;
};

class pan : public ::testing::TestWithParam<pancase> {};

TEST_P(pan, byfirstball)
{
    const pancase &c = GetParam();
    ball_t a = {(int16_t)c.ax, 200, 5, 5, +1, +1};
    ball_t b = {(int16_t)c.bx, 200, 2, 2, -1, -1};
    hush();
    ASSERT_EQ(bounce(a, b), 1);
    EXPECT_EQ(playing(), std::vector<voice_t>({{"boing", c.pan}}));
}

INSTANTIATE_TEST_SUITE_P(
    boing, pan,
    ::testing::Values(pancase{0, 10, 15}, pancase{213, 213, 15}, pancase{214, 200, 128},
                      pancase{300, 300, 128}, pancase{425, 435, 128}, pancase{426, 416, 240},
                      pancase{639, 630, 240}));

// Directions reverse only on an axis where they differ; speeds always swap.
struct answercase {
    int adir[2], bdir[2];
    int aafter[2], bafter[2];
};

class answer : public ::testing::TestWithParam<answercase> {};

TEST_P(answer, reverseswhereopposedandswapsspeeds)
{
    const answercase &c = GetParam();
    ball_t a = {100, 200, 5, 5, (int16_t)c.adir[0], (int16_t)c.adir[1]};
    ball_t b = {300, 400, 2, 2, (int16_t)c.bdir[0], (int16_t)c.bdir[1]};
    changedir(&a, &b);
    EXPECT_EQ(a.xdir, c.aafter[0]);
    EXPECT_EQ(a.ydir, c.aafter[1]);
    EXPECT_EQ(b.xdir, c.bafter[0]);
    EXPECT_EQ(b.ydir, c.bafter[1]);
    EXPECT_EQ(a.xspeed, 2);
    EXPECT_EQ(a.yspeed, 2);
    EXPECT_EQ(b.xspeed, 5);
    EXPECT_EQ(b.yspeed, 5);
    // Positions are left alone, whatever they are.
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(b.y, 400);
}

INSTANTIATE_TEST_SUITE_P(
    ball, answer,
    ::testing::Values(answercase{{+1, +1}, {-1, -1}, {-1, -1}, {+1, +1}},
                      answercase{{+1, +1}, {+1, +1}, {+1, +1}, {+1, +1}},
                      answercase{{+1, -1}, {-1, -1}, {-1, -1}, {+1, -1}},
                      answercase{{-1, +1}, {-1, -1}, {-1, -1}, {-1, +1}}));
