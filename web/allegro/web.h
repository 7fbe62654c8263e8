/* The library's drivers for a web page: one thread, the page's event loop.
 * The game's code waits (a retrace, a key, a message box) by sleeping until a
 * page event wakes it (emscripten's Asyncify); everything else is called from
 * page events while it sleeps.
 *
 * The page and the drivers meet here, and only here: on emscripten's Module
 * object, which the page makes before game.js runs.
 *
 * The page gives (Module's fields, set before game.js is loaded):
 *   canvas           the canvas the screen goes onto (gfx.c), 640x480
 *   thisProgram      the game's program in the folder of its files, as the
 *                    library's get_executable_name() tells it (system.c)
 *   message(text)    shows the library's message box (allegro_message) and
 *                    returns a promise kept when it is closed: the game
 *                    sleeps until then (system.c). Without it the text goes
 *                    to the output.
 *   ended()          the library has shut down (system.c)
 *
 * The drivers give (drivers.js, set as game.js runs):
 *   resumesound()    the page calls it on the click or key that lets a page's
 *                    audio start (the welcome box's OK): the audio starts,
 *                    the first time made afresh in that gesture (sound.c,
 *                    drivers.js), later as it is
 *   suspendsound()   the page hidden: the audio holds where it is until
 *                    resumesound()
 *   fetchlater(url)  a package of files to come behind the game's start
 *                    (tools/web/songpatches.py packs the song's patches):
 *                    fetched into the file system; then the MIDI driver
 *                    loads the patches (midi.c). Returns a promise; it rejects with what went
 *                    wrong.
 * Whatever else the drivers keep on Module (webScreen, webKeyWait, webTimer)
 * is their own: the page never reads it. */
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
