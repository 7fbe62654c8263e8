// The in-process tests' platform (platform_test.cpp): the X11 platform as the
// game has it, with a place for a test to look in.
#pragma once

// Called, when set, as each retrace wait begins (after a frame's copy),
// before the wait itself.
extern void (*atwait)();

// Called, when set, as shutdown() stops the retrace wait, before the library
// closes: the window still shows the last frame.
extern void (*atstop)();
