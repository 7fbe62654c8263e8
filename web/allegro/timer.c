/* The timer driver, in place of the library's Unix one (its thread), and
 * without threads: the library's own timer queue (install_int with no driver
 * method of its own) is run by the page's events as time passes: each
 * animation frame, each fragment of sound mixed, and an interval timer. A
 * hidden page holds the clock: the game waits (no animation frames), its
 * audio is suspended, and the song goes on from where it stood. */
#include <emscripten.h>
#include "web.h"

static double last;   /* ms, the page's clock at the last feed */
static int running;

EM_JS(int, pagehidden, (void), {
   return typeof document == 'object' && document.hidden;
});

EMSCRIPTEN_KEEPALIVE void web_feed_timers(void)
{
   double now, ms;
   if (!running)
      return;
   now = emscripten_get_now();
   if (pagehidden()) {   /* the song stands where it is while the page is hidden */
      last = now;
      return;
   }
   ms = now - last;
   if (ms < 1)
      return;
   if (ms > 1000)   /* a page asleep for long: no burst of ticks */
      ms = 1000;
   last = now;
   _handle_timer_tick(MSEC_TO_TIMER(ms));
}

EM_JS(void, pagetimer, (int on), {
   if (Module.webTimer) clearInterval(Module.webTimer);
   Module.webTimer = on ? setInterval(function () { _web_feed_timers(); }, 5) : 0;
});

static int web_init(void)
{
   last = emscripten_get_now();
   running = 1;
   pagetimer(1);
   return 0;
}

static void web_exit(void)
{
   running = 0;
   pagetimer(0);
}

/* rest() sleeps, and the page goes on meanwhile. */
static void web_rest(unsigned int ms, void (*callback)(void))
{
   double until = emscripten_get_now() + ms;
   do {
      if (callback)
         callback();
      emscripten_sleep(callback ? 1 : ms);
      web_feed_timers();
   } while (emscripten_get_now() < until);
}

TIMER_DRIVER timer_web = {
   TIMER_WEB, empty_string, empty_string, "Page clock",
   web_init, web_exit,
   NULL, NULL, NULL, NULL,   /* the library's own queue */
   NULL, NULL,               /* no retrace to simulate: vsync() waits for it */
   web_rest
};
