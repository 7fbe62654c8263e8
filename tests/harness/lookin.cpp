// The look in of lookin.h. The in-process tests are linked with the X11
// platform's retrace wait and its stop wrapped (--wrap, the top
// CMakeLists.txt): the calls that platform_x11.cpp's waitretrace() and
// stopretrace() make reach these, which look in and then go on to the game's
// own functions. So the tests run the platform the game ships, object for
// object, and a look in is all they add; a hook in the game, or a copy of its
// platform for the tests, would leave what they prove true of something else.
// The linker wraps names as linked: these are the C++ names of
// x11waitretrace() and x11stopretrace() (x11.h).
#include "lookin.h"

void (*atwait)();
void (*atstop)();

extern "C" {
void __real__Z14x11waitretracev();
void __real__Z14x11stopretracev();

void __wrap__Z14x11waitretracev()
{
    if (atwait)
        atwait();
    __real__Z14x11waitretracev();
}

void __wrap__Z14x11stopretracev()
{
    if (atstop)
        atstop();
    __real__Z14x11stopretracev();
}
}
