// Gobbledot: what the X11 platform's entry points call. The game's X11
// platform (platform_x11.cpp) and the in-process tests' own
// (tests/harness/platform_tests.cpp) are each a file of the entry points of
// platform.h over these; each does what its entry point there says.
#pragma once

// window_x11.cpp
void x11start();                      // platformstart()
void x11messages();                   // platformmessages()
void x11window();                     // platformwindow()
void x11flush();                      // flushscreen()
void x11hide();                       // hidewindow()

// retrace_x11.cpp
void x11startretrace();  // startretrace()
void x11startkeywait();  // startkeywait()
void x11waitretrace();   // waitretrace()
void x11waitkey();       // waitkey()
void x11stopretrace();   // stopretrace()
void x11startquit();     // startquit()
void x11endquit();       // endquit()
