#include "world.h"

#include <allegro/internal/aintern.h>  // VIRTUAL_VOICES

#include <cstdlib>
#include <ostream>

std::ostream &operator<<(std::ostream &os, const voice_t &v)
{
    return os << v.sample << "@" << v.pan;
}

static std::string samplename(const SAMPLE *s)
{
    if (s == hit) return "ouch";
    if (s == gotit) return "applause";
    if (s == boing) return "boing";
    if (s == cheer) return "cheer";
    return "other";
}

std::vector<voice_t> playing()
{
    std::vector<voice_t> out;
    for (int v = 0; v < VIRTUAL_VOICES; v++)
        if (SAMPLE *s = voice_check(v))
            out.push_back({samplename(s), voice_get_pan(v)});
    return out;
}

void hush()
{
    stop_sample(hit);
    stop_sample(gotit);
    stop_sample(boing);
    stop_sample(cheer);
}

void releasekeys()
{
    for (int k = 0; k < KEY_MAX; k++)
        key[k] = 0;
}

void quietworld()
{
    Gob = {100, 300, 0, 3};
    b1 = {300, 100, 5, 5, +1, +1};
    b2 = {400, 100, 4, 4, +1, -1};
    b3 = {300, 200, 3, 3, -1, +1};
    b4 = {400, 200, 2, 2, -1, -1};
    flower = {200, 400, 0};
    hrt = {-50, -50, 0};
    releasekeys();
    hush();
}

void landball(ball_t *ball, int x, int y, int speed, int xdir, int ydir)
{
    ball->xspeed = ball->yspeed = speed;
    ball->xdir = xdir;
    ball->ydir = ydir;
    ball->x = x - speed * xdir;
    ball->y = y - speed * ydir;
}

// The real start-up, once, in the data folder; the welcome box and the game
// loop are the program's own and are tested by running it.
class game : public ::testing::Environment {
    void SetUp() override
    {
        setup();
        // Every sound check needs a real voice to play on.
        ASSERT_GT(digi_driver->voices, 6) << "no sound output: " << digi_driver->name;
    }
};

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new game);
    // exit(), not return: built for the web, main() may end after a retrace
    // wait slept, when its return ends nothing.
    exit(RUN_ALL_TESTS());
}
