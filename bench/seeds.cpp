// gobbledot_seeds FIRST LAST FRAMES: for each seed (the time() of a game's
// start) from FIRST to LAST, plays that game with no key held, with the game's
// own code, and prints "SEED FRAME LIVES": the frame in which a ball first
// reaches the hero and the lives left after it, or "SEED none 1" when none
// does within FRAMES frames. Needs a display and the data files in the
// working directory, like the game.
#include "gobbledot.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

static time_t seed;

// initgame() seeds with time(NULL): answer the seed being tried.
extern "C" time_t time(time_t *out) noexcept
{
    if (out)
        *out = seed;
    return seed;
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s FIRST LAST FRAMES\n", argv[0]);
        return 2;
    }
    long first = atol(argv[1]), last = atol(argv[2]), frames = atol(argv[3]);
    setup();
    for (long s = first; s <= last; s++) {
        seed = s;
        initgame();
        long hitat = 0;
        // As gameloop() plays a frame, without the retrace wait and the copy.
        for (long f = 1; f <= frames && !hitat; f++) {
            playframe();
            drawframe();
            if (rolledover1 || rolledover2 || rolledover3 || rolledover4)
                hitat = f;
        }
        if (hitat)
            printf("%ld %ld %d\n", s, hitat, Gob.lives);
        else
            printf("%ld none %d\n", s, Gob.lives);
        fflush(stdout);
    }
    shutdown();
    return 0;
}
