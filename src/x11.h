// Gobbledot: what the X11 platform's entry points call (window_x11.cpp,
// retrace_x11.cpp). The game's X11 platform (platform_x11.cpp) and the
// in-process tests' (tests/harness/platform_tests.cpp) are each a file of
// those entry points over these; each does what the entry point of the same
// name says (platform.h).
#pragma once

// window_x11.cpp
void x11start();
void x11messages();
void x11window();
void x11flush();
void x11folder(char *dir, int size);

// retrace_x11.cpp
void x11startretrace();
void x11startkeywait();
void x11waitretrace();
void x11waitkey();
void x11stopretrace();
