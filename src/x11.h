// Gobbledot: what the X11 platform's entry points (platform_x11.cpp) call;
// each does what its entry point in platform.h says.
#pragma once

// window_x11.cpp
void x11start();                      // platformstart()
void x11messages();                   // platformmessages()
void x11window();                     // platformwindow()
void x11flush();                      // flushscreen()
void x11endbox();                     // a quit's signal: the message box's program ends
void x11hide();                       // hidewindow()

// retrace_x11.cpp
void x11startretrace();  // startretrace()
void x11startkeywait();  // startkeywait()
void x11waitretrace();   // waitretrace()
void x11waitkey();       // waitkey()
void x11stopretrace();   // stopretrace()
void x11startquit();     // startquit()
void x11endquit();       // endquit()

// ending_x11.cpp
void x11startmapwait();      // beforewindow()
void x11endmapwait();        // x11window(), first: may end the game (status 1)
void x11wakemapwait();       // a quit's signal: the map wait ends
void x11startending();       // x11startquit(), first: a dead X server ends the game
