// The in-process tests' platform (platform_tests.cpp): the game's X11
// platform, with a place for a test to look in.
#pragma once

// Called, when set, as each retrace wait begins (after a frame's copy),
// before the wait itself.
extern void (*atwait)();

// Called, when set, as shutdown() stops the retrace wait, before the library
// closes: the window still shows the last frame.
extern void (*atstop)();
