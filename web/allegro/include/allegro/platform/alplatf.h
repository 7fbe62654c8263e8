/* The library's platform, as its own build would write it for a browser: a
 * Unix-like C library (emscripten's), no assembly, no threads. */
#define ALLEGRO_UNIX
#define ALLEGRO_NO_ASM
#define ALLEGRO_USE_C
