// Drawing a frame into the back buffer: the pickups' upkeep and what shows.
#include "world.h"

#include <functional>

class render : public ::testing::Test {
protected:
    void SetUp() override { quietworld(); }
};

// No heart this frame: the first draw is not 0, 300 or 600.
static void noheart()
{
    seedwhere([](int r, int) { return r % 300 != 0; });
}

// A collected flower moves before it is drawn: x into 30..600, y into 30..440,
// draws outside clamped to the nearest edge of that margin.
struct flowercase {
    const char *name;
    std::function<bool(int, int)> draws;
    int x, y;  // -1: the draw itself
};

class moveflower : public render, public ::testing::WithParamInterface<flowercase> {};

TEST_P(moveflower, clampedintomargin)
{
    const flowercase &c = GetParam();
    seedwhere(c.draws);
    int rawx = rand() % windoww, rawy = rand() % windowh;
    seedwhere(c.draws);
    flower = {5, 470, 1};
    drawframe();
    EXPECT_EQ(flower.taken, 0);
    EXPECT_EQ(flower.x, c.x < 0 ? rawx : c.x) << "drew " << rawx;
    EXPECT_EQ(flower.y, c.y < 0 ? rawy : c.y) << "drew " << rawy;
}

INSTANTIATE_TEST_SUITE_P(
    flower, moveflower,
    ::testing::Values(
        flowercase{"inside", [](int x, int y) { return x > 30 && x < 600 && y > 30 && y < 440; }, -1, -1},
        flowercase{"lowclamped", [](int x, int y) { return x <= 29 && y <= 29; }, 30, 30},
        flowercase{"justoutsidemargin", [](int x, int y) { return x == 29 && y == 29; }, 30, 30},
        flowercase{"atmargin", [](int x, int y) { return x == 30 && y > 30 && y < 440; }, 30, -1},
        flowercase{"highclamped", [](int x, int y) { return x > 600 && y > 440; }, 600, 440},
        flowercase{"atfarmargin", [](int x, int y) { return x == 600 && y == 440; }, 600, 440}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(render, untakenflowerstays)
{
    noheart();
    flower = {5, 470, 0};
    drawframe();
    EXPECT_EQ(flower.x, 5);
    EXPECT_EQ(flower.y, 470);
}

// Every frame rolls for the heart; on 0, 300 or 600 it is placed anywhere,
// also when it is already showing.
TEST_F(render, heartroll)
{
    for (int start : {-50, 200}) {
        for (bool lucky : {true, false}) {
            SCOPED_TRACE((lucky ? "lucky, heart at " : "unlucky, heart at ") + std::to_string(start));
            auto want = [lucky](int r, int) { return (r % 300 == 0) == lucky; };
            seedwhere(want);
            rand();
            int x = rand() % windoww, y = rand() % windowh;
            seedwhere(want);
            hrt = {(int16_t)start, (int16_t)start, 0};
            drawframe();
            EXPECT_EQ(hrt.x, lucky ? x : start);
            EXPECT_EQ(hrt.y, lucky ? y : start);
        }
    }
}

// Masked drawing: where the upper sprite has a pixel it shows; elsewhere the
// lower one, and where neither has one, the white background.
static void expectcovers(BITMAP *upper, BITMAP *lower, const std::function<void(int, int)> &place)
{
    noheart();
    place(200, 150);
    drawframe();
    int w = std::max(upper->w, lower->w), h = std::max(upper->h, lower->h);
    int mismatches = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int up = x < upper->w && y < upper->h ? getpixel(upper, x, y) : 0;
            int low = x < lower->w && y < lower->h ? getpixel(lower, x, y) : 0;
            int want = up ? up : low ? low : 15;
            mismatches += getpixel(buffer, 200 + x, 150 + y) != want;
        }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(render, drawingorder)
{
    {
        SCOPED_TRACE("flower over heart");
        expectcovers(rose, heart, [](int x, int y) { hrt = {(int16_t)x, (int16_t)y, 0}; flower = {(int16_t)x, (int16_t)y, 0}; });
    }
    quietworld();
    {
        SCOPED_TRACE("hero over flower");
        expectcovers(character, rose, [](int x, int y) { flower = {(int16_t)x, (int16_t)y, 0}; Gob.x = x; Gob.y = y; });
    }
    quietworld();
    {
        SCOPED_TRACE("ball over hero");
        expectcovers(ball3, character, [](int x, int y) { Gob.x = x; Gob.y = y; b3.x = x; b3.y = y; });
    }
}

TEST_F(render, backgroundiswhite)
{
    noheart();
    drawframe();
    for (auto [x, y] : {std::pair{639, 479}, {320, 20}, {0, 479}, {639, 0}})
        EXPECT_EQ(getpixel(buffer, x, y), 15) << x << "," << y;
}

// The score line, against the same words set in the same font.
TEST_F(render, scoreline)
{
    for (auto [score, lives, text] : {std::tuple{0, 1, "Score: 0    Lives: 1"},
                                      {12, 3, "Score: 12    Lives: 3"},
                                      {105, 0, "Score: 105    Lives: 0"}}) {
        SCOPED_TRACE(text);
        noheart();
        Gob.score = score;
        Gob.lives = lives;
        drawframe();
        BITMAP *want = create_bitmap(text_length(font, text) + 8, text_height(font));
        clear_to_color(want, 15);
        textout_ex(want, font, text, 0, 0, 0, -1);
        int mismatches = 0;
        for (int y = 0; y < want->h; y++)
            for (int x = 0; x < want->w; x++)
                mismatches += getpixel(buffer, x, y) != getpixel(want, x, y);
        EXPECT_EQ(mismatches, 0);
        destroy_bitmap(want);
    }
}

// Each ball is drawn with a bitmap of its own.
TEST_F(render, ballbitmapsapart)
{
    BITMAP *balls[] = {ball1, ball2, ball3, ball4};
    for (int i = 0; i < 4; i++)
        for (int j = i + 1; j < 4; j++)
            EXPECT_NE(balls[i], balls[j]);
}
