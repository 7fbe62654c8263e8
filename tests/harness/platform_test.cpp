// The in-process tests' platform: the X11 platform as the game has it
// (platform_x11.cpp is built beside this file, with the order of copy and
// wait), and its retrace wait, included here with its two entries under names
// of their own, so that the ones the game calls can let a test look in first.
#include "gobbledot.h"
#include "platform_test.h"

// The web page's waits (retrace_web.cpp) stand in the same way in the rule
// tests built for it and run under node.
#define waitretrace x11waitretrace
#define stopretrace x11stopretrace
#ifdef __EMSCRIPTEN__
#include "retrace_web.cpp"
#else
#include "retrace_x11.cpp"
#endif
#undef waitretrace
#undef stopretrace

void (*atwait)();
void (*atstop)();

void waitretrace()
{
    if (atwait)
        atwait();
    x11waitretrace();
}

void stopretrace()
{
    if (atstop)
        atstop();
    x11stopretrace();
}
