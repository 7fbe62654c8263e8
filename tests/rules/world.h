// The test world: the real game started once, and helpers to stage a frame.
#pragma once

#include "gobbledot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A sound the library is playing: which sample, at which pan.
struct voice_t {
    std::string sample;
    int pan;
    bool operator==(const voice_t &o) const { return sample == o.sample && pan == o.pan; }
};
std::ostream &operator<<(std::ostream &os, const voice_t &v);

// Everything the library is playing now, in voice order.
std::vector<voice_t> playing();

// Silences every effect, so that the next check hears only what follows.
void hush();

// Clears every key of the keyboard state.
void releasekeys();

// A world where nothing meets anything in the next frame: the hero at
// (100, 300) with 3 lives, balls apart in the middle, flower at (200, 400),
// heart hidden, no key down, nothing playing.
void quietworld();

// Places a ball so that its next step lands it on (x, y).
void landball(ball_t *ball, int x, int y, int speed, int xdir, int ydir);

// The first seed from 1 up whose first two rand() draws satisfy want(x, y)
// with x = rand() % SCREEN_W and y = rand() % SCREEN_H.
template <typename F> unsigned seedwhere(F want)
{
    for (unsigned s = 1;; s++) {
        srand(s);
        int x = rand() % SCREEN_W;
        int y = rand() % SCREEN_H;
        if (want(x, y)) {
            srand(s);
            return s;
        }
    }
}
