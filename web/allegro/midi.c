/* The MIDI driver: the library's own synthesiser (DIGMID) on the digital
 * driver's voices, as on a desktop without a MIDI port, but for when its
 * patches come. A page may fetch them after the game has started
 * (drivers.js, fetchlater): a song played before they are there goes on in
 * silence, in time, and once they are in the file system the patches it
 * asked for are loaded, so that from its next notes on it is heard where it
 * would be by then, as the game's clock has it. */
#include <emscripten.h>
#include "web.h"

static int (*digmidload)(AL_CONST char *patches, AL_CONST char *drums);
static char programs[128], drums[128];   /* every instrument a song asked for */

/* The synthesiser's own load (it loads only what it has not yet), with what
 * was asked for kept. A patch not there yet is left out, as the synthesiser
 * leaves out one it cannot open. */
static int web_load_patches(AL_CONST char *patches, AL_CONST char *drumset)
{
   int i;
   for (i = 0; i < 128; i++) {
      programs[i] |= patches[i];
      drums[i] |= drumset[i];
   }
   return digmidload(patches, drumset);
}

/* drivers.js: files came into the page's file system. */
EMSCRIPTEN_KEEPALIVE void web_files_arrived(void)
{
   if (digmidload && midi_driver == &midi_digmid)
      digmidload(programs, drums);
}

void web_midi_init(void)
{
   if (!digmidload) {
      digmidload = midi_digmid.load_patches;
      midi_digmid.load_patches = web_load_patches;
   }
}
