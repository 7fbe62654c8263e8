// Many seeded games of random key presses, checking the world after every
// frame. A failure names its seed and frame; GOBBLEDOT_SOAK_SEEDS=SEED:1 plays
// that one game again.
#include "facts.h"
#include "gobbledot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// What the soak went through, printed at the end to show it reached the rules.
long games, flowers, hearts, touches;

// FIRST:COUNT seeds, or the default when the variable is unset.
void seeds(long *first, long *count)
{
    const char *v = getenv("GOBBLEDOT_SOAK_SEEDS");
    if (v)
        sscanf(v, "%ld:%ld", first, count);
}

// The real start-up, once, in the data folder, on xrun's display.
class game : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_EQ(chdir(gobbledot_assetdir), 0) << gobbledot_assetdir;
        setup();
    }
    void TearDown() override { shutdown(); }
};

// The time() of the fixedtime library answers this, so it is initgame's seed.
void newgame(long seed)
{
    setenv("GOBBLEDOT_TIME", std::to_string(seed).c_str(), 1);
    initgame();
}

bool inwindow(int x, int y) { return 0 <= x && x <= 639 && 0 <= y && y <= 479; }

// What every frame must leave true; the reason for the first broken promise.
std::string broken(const Gobbledot_t &was, bool relocated)
{
    char why[160];
    const ball_t *balls[] = {&b1, &b2, &b3, &b4};
    int speeds[4];
    for (int i = 0; i < 4; i++) {
        const ball_t &b = *balls[i];
        if (b.xspeed != b.yspeed)
            return snprintf(why, sizeof why, "ball %d speeds %d,%d", i + 1, b.xspeed, b.yspeed), why;
        if ((b.xdir != 1 && b.xdir != -1) || (b.ydir != 1 && b.ydir != -1))
            return snprintf(why, sizeof why, "ball %d directions %d,%d", i + 1, b.xdir, b.ydir), why;
        speeds[i] = b.xspeed;
    }
    std::sort(speeds, speeds + 4);
    if (speeds[0] != 2 || speeds[1] != 3 || speeds[2] != 4 || speeds[3] != 5)
        return snprintf(why, sizeof why, "speeds %d %d %d %d", b1.xspeed, b2.xspeed, b3.xspeed, b4.xspeed), why;
    if (!inwindow(Gob.x, Gob.y))
        return snprintf(why, sizeof why, "hero at %d,%d", Gob.x, Gob.y), why;
    if (flower.taken != 0)
        return "flower still marked taken after drawing";
    if (relocated && !(30 <= flower.x && flower.x <= 600 && 30 <= flower.y && flower.y <= 440))
        return snprintf(why, sizeof why, "relocated flower at %d,%d", flower.x, flower.y), why;
    if (!(hrt.x == -50 && hrt.y == -50) && !inwindow(hrt.x, hrt.y))
        return snprintf(why, sizeof why, "heart at %d,%d", hrt.x, hrt.y), why;
    if (Gob.lives - was.lives < -1 || Gob.lives - was.lives > 1)
        return snprintf(why, sizeof why, "lives %d -> %d", was.lives, Gob.lives), why;
    if (Gob.score - was.score < 0 || Gob.score - was.score > 1)
        return snprintf(why, sizeof why, "score %d -> %d", was.score, Gob.score), why;
    return "";
}

// One seed: FRAMES frames of play; a game that runs out of lives is followed
// by another, as SPACE would, reseeded from a number made from the seed.
void soak(long seed, long frames)
{
    std::mt19937 keys(seed);
    const int arrows[] = {KEY_RIGHT, KEY_LEFT, KEY_UP, KEY_DOWN};
    bool held[4] = {}, chase = false;
    int restarts = 0;
    bool relocated = false;
    newgame(seed);
    games++;
    for (long f = 1; f <= frames; f++) {
        if (Gob.lives == 0) {
            newgame(seed + 1000003L * ++restarts);
            relocated = false;
            games++;
            if (Gob.lives != 1 || Gob.score != 0) {
                ADD_FAILURE() << "seed " << seed << " frame " << f << ": a new game has "
                              << Gob.lives << " lives, score " << Gob.score;
                return;
            }
        }
        // Keys stay as they are for a while, so the hero reaches the bounds;
        // half the time he chases the heart or the flower instead.
        if (keys() % 8 == 0) {
            chase = keys() % 2;
            for (bool &h : held)
                h = keys() % 2;
        }
        if (chase) {
            const pickup_t &p = hrt.x == -50 && hrt.y == -50 ? flower : hrt;
            held[0] = p.x > Gob.x;
            held[1] = p.x < Gob.x;
            held[2] = p.y < Gob.y;
            held[3] = p.y > Gob.y;
        }
        for (int i = 0; i < 4; i++)
            key[arrows[i]] = held[i];

        Gobbledot_t was = Gob;
        bool showing = !(hrt.x == -50 && hrt.y == -50);
        playframe();
        relocated = relocated || flower.taken == 1;
        flowers += Gob.score - was.score;
        hearts += showing && hrt.x == -50 && hrt.y == -50;
        touches += rolledover1 || rolledover2 || rolledover3 || rolledover4;
        drawframe();
        std::string why = broken(was, relocated);
        if (!why.empty()) {
            ADD_FAILURE() << "seed " << seed << " frame " << f << ": " << why;
            return;
        }
    }
}

TEST(soak, invariantshold)
{
    long first = 1, count = 1000;
    seeds(&first, &count);
    const char *f = getenv("GOBBLEDOT_SOAK_FRAMES");
    long frames = f ? atol(f) : 2000;
    for (long seed = first; seed < first + count && !HasFailure(); seed++)
        soak(seed, frames);
    printf("soaked seeds %ld..%ld, %ld frames each: %ld games, %ld flowers, %ld hearts, %ld touches\n",
           first, first + count - 1, frames, games, flowers, hearts, touches);
}

}  // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new game);
    return RUN_ALL_TESTS();
}
