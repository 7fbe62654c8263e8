/* The graphics driver, in place of the library's X11 windowed one: the screen
 * is a frame in memory, and on each of the page's animation frames the rows
 * drawn since the last one go onto the canvas (an 8-bit frame through the
 * palette). Its vsync() is the retrace: it sleeps until the next animation
 * frame, which browsers run in step with the display, so a game that waits
 * once a frame keeps the display's pace at 60, 120 or 144 Hz alike, and a
 * hidden page, which gets no animation frames, holds the game still. */
#include <string.h>
#include <emscripten.h>
#include "web.h"

static BITMAP *frame;
static unsigned char *pixels;
static uint32_t *rgba;          /* what the canvas shows, a word a pixel */
static uint32_t colours[256];   /* the palette as canvas words */
static int dirtytop, dirtyend;  /* the rows drawn since the last showing */

/* Every row the library draws into is asked for through write_bank. */
static uintptr_t webwriteline(BITMAP *bmp, int line)
{
   if (line < dirtytop)
      dirtytop = line;
   if (line >= dirtyend)
      dirtyend = line + 1;
   return (uintptr_t)bmp->line[line];
}

static void markall(void)
{
   dirtytop = 0;
   dirtyend = frame ? frame->h : 0;
}

/* The rows drawn since the last call, as canvas pixels; the page puts them
 * on the canvas. Returns the first row and sets *end, or -1 when none. */
EMSCRIPTEN_KEEPALIVE int web_frame_rows(int *end)
{
   int top = dirtytop, y, x, w;
   if (!frame || dirtyend <= dirtytop)
      return -1;
   w = frame->w;
   for (y = top; y < dirtyend; y++) {
      uint32_t *out = rgba + y * w;
      if (bitmap_color_depth(frame) == 8) {
         const unsigned char *in = frame->line[y];
         for (x = 0; x < w; x++)
            out[x] = colours[in[x]];
      }
      else {
         const uint32_t *in = (const uint32_t *)frame->line[y];
         for (x = 0; x < w; x++)   /* 0x00RRGGBB to the canvas's R, G, B, A bytes */
            out[x] = 0xff000000u | ((in[x] & 0xff) << 16) | (in[x] & 0xff00) | ((in[x] >> 16) & 0xff);
      }
   }
   *end = dirtyend;
   dirtytop = frame->h;
   dirtyend = 0;
   return top;
}

/* The page's side: the canvas, and a loop on the animation frames that first
 * wakes a game waiting for the retrace (it composes and copies its next frame
 * at once) and then shows the rows that changed. */
EM_JS(void, pagescreen, (int w, int h, uint32_t *rgba), {
   var canvas = Module.canvas, context = null, image = null;
   if (canvas) {
      canvas.width = w;
      canvas.height = h;
      context = canvas.getContext('2d', { alpha: false });
   }
   var rows = _malloc(4);
   var screen = Module.webScreen = { waiting: null, running: true, frames: 0 };
   function show() {
      var top = _web_frame_rows(rows);
      if (top < 0 || !context) return;
      if (!image || image.data.buffer !== HEAPU8.buffer)  /* the first, or the heap grew */
         image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h);
      context.putImageData(image, 0, 0, 0, top, w, HEAP32[rows >> 2] - top);
   }
   /* Where there are no animation frames (node runs the game with no page),
    * a timer at 60 Hz stands in for them. */
   var next = typeof requestAnimationFrame == 'function' ? function (f) { requestAnimationFrame(f); } :
      function (f) { setTimeout(function () { f(performance.now()); }, 1000 / 60); };
   function animationframe(now) {
      if (!screen.running) return;
      next(animationframe);
      _web_feed_timers();
      /* A hidden page holds the game still even where the browser still
       * gives it a frame now and then (Firefox). */
      if (typeof document == 'object' && document.hidden) { show(); return; }
      var wake = screen.waiting;
      screen.waiting = null;
      if (wake) {
         screen.frames++;
         wake();
      }
      show();
   }
   next(animationframe);
});

/* What the game drew, for a look from outside (the page's tests compare it
 * with the canvas): the frame's pixels as they are in memory, and the
 * library's palette (6 bits a channel, RGB and a filler byte a colour). */
EM_JS(void, pagelook, (int w, int h, int depth, unsigned char *pixels, RGB *palette), {
   Module.webScreen.look = function () {
      return { w: w, h: h, depth: depth, pixels: HEAPU8.slice(pixels, pixels + w * h * (depth / 8)),
         palette: HEAPU8.slice(palette, palette + 256 * 4) };
   };
});

EM_JS(void, pageunscreen, (void), {
   if (Module.webScreen) Module.webScreen.running = false;
});

/* Sleeps until the next animation frame: never two frames in one. The loop
 * above wakes the game within the animation frame itself (Asyncify's wakeUp
 * runs it on at once, where a promise would wait for the frame's end), so
 * the frame it composes then is on the canvas in the same animation frame. */
EM_JS(void, pageretrace, (void), {
   Asyncify.handleSleep(function (wakeUp) { Module.webScreen.waiting = wakeUp; });
});

static BITMAP *web_init(int w, int h, int v_w, int v_h, int depth)
{
   if (depth != 8 && depth != 32) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Unsupported color depth"));
      return NULL;
   }
   if ((v_w && v_w != w) || (v_h && v_h != h)) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Unsupported virtual resolution"));
      return NULL;
   }
   pixels = _AL_MALLOC_ATOMIC(w * h * (depth / 8));
   rgba = _AL_MALLOC_ATOMIC(w * h * 4);
   if (!pixels || !rgba) {
      _AL_FREE(pixels);
      _AL_FREE(rgba);
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return NULL;
   }
   memset(pixels, 0, w * h * (depth / 8));
   frame = _make_bitmap(w, h, (uintptr_t)pixels, &gfx_web, depth, w * (depth / 8));
   if (!frame) {
      _AL_FREE(pixels);
      _AL_FREE(rgba);
      return NULL;
   }
   frame->write_bank = webwriteline;
   gfx_web.w = w;
   gfx_web.h = h;
   markall();
   pagescreen(w, h, rgba);
   pagelook(w, h, depth, pixels, _current_palette);
   return frame;
}

static void web_exit(BITMAP *b)
{
   (void)b;
   pageunscreen();
   frame = NULL;
   _AL_FREE(pixels);
   _AL_FREE(rgba);
   pixels = NULL;
   rgba = NULL;
}

static void web_vsync(void)
{
   pageretrace();
}

static void web_set_palette(AL_CONST RGB *p, int from, int to, int retracesync)
{
   int i;
   (void)retracesync;
   for (i = from; i <= to; i++)   /* 6 bits a channel to 8, as the canvas's bytes R, G, B, A */
      colours[i] = 0xff000000u | ((uint32_t)_rgb_scale_6[p[i].b] << 16) |
                   ((uint32_t)_rgb_scale_6[p[i].g] << 8) | _rgb_scale_6[p[i].r];
   markall();
}

GFX_DRIVER gfx_web = {
   GFX_WEB, empty_string, empty_string, "Web page canvas",
   web_init, web_exit,
   NULL,                 /* scroll */
   web_vsync, web_set_palette,
   NULL, NULL, NULL,     /* request_scroll, poll_scroll, triple buffer */
   NULL, NULL, NULL, NULL, NULL, NULL,  /* video and system bitmaps */
   NULL, NULL, NULL, NULL,  /* mouse */
   NULL, NULL, NULL, NULL,  /* drawing mode, video state, blender */
   NULL,                 /* mode list */
   640, 480,
   TRUE, 0, 0, 0, 0,
   TRUE                  /* windowed */
};
