// A look in at the game's retrace wait, for the in-process tests (lookin.cpp).
// They link the game's own X11 platform; the look in is wrapped around the
// X11 functions its entry points call, at link time, so the game holds no
// hook of the tests'.
#pragma once

// Called, when set, as each retrace wait begins (after a frame's copy and
// flush), before the wait itself.
extern void (*atwait)();

// Called, when set, as shutdown() stops the retrace wait, before the library
// closes: the window still shows the last frame.
extern void (*atstop)();
