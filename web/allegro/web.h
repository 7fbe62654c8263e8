/* The library's drivers for a web page: one thread, the page's event loop.
 * The game's code waits (a retrace, a key, a message box) by sleeping until a
 * page event wakes it (emscripten's Asyncify); everything else is called from
 * page events while it sleeps. */
#ifndef WEB_DRIVERS_H
#define WEB_DRIVERS_H

#include <allegro.h>
#include <allegro/internal/aintern.h>

#define SYSTEM_WEB   AL_ID('W','E','B',' ')
#define GFX_WEB      AL_ID('W','E','B','G')
#define TIMER_WEB    AL_ID('W','E','B','T')
#define KEYBOARD_WEB AL_ID('W','E','B','K')
#define DIGI_WEB     AL_ID('W','E','B','D')

extern SYSTEM_DRIVER system_web;
extern GFX_DRIVER gfx_web;
extern TIMER_DRIVER timer_web;
extern KEYBOARD_DRIVER keyboard_web;
extern DIGI_DRIVER digi_web;

/* timer.c: the library's timers catch up with the page's clock. Called from
 * every page event that may come before a timer is due. */
void web_feed_timers(void);

#endif
