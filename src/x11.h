// Gobbledot: what the X11 platform's entry points (platform_x11.cpp) call;
// each does what its entry point in platform.h says.
#pragma once

// window_x11.cpp
void x11start();                      // platformstart()
void x11messages();                   // platformmessages()
void x11window();                     // platformwindow()
void x11flush();                      // flushscreen()

// retrace_x11.cpp
void x11startretrace();  // startretrace()
void x11startkeywait();  // startkeywait()
void x11waitretrace();   // waitretrace()
void x11waitkey();       // waitkey()
void x11stopretrace();   // stopretrace()
void x11startquit();     // startquit()
void x11endquit();       // endquit()
