/* The MIDI driver is the library's own synthesiser (DIGMID) on the digital
 * driver's voices, as on a desktop without a MIDI port (the list below, which
 * the library picks from); here is what it needs of a page: its patches may come after the game has
 * started (drivers.js, fetchlater). A song played before they are there goes
 * on in silence, in time; once they are in the file system the whole set
 * the page's patches.cfg names (the song's own) is loaded, so that from its
 * next notes on the song is heard where it would be by then, as the game's
 * clock has it, and a song played later starts with its patches there. */
#include <emscripten.h>
#include "web.h"

/* drivers.js: files came into the page's file system. Before the sound is
 * installed there is nothing to load into (the synthesiser's start empties
 * its set): the first song played loads its patches itself, there by then. */
EMSCRIPTEN_KEEPALIVE void web_files_arrived(void)
{
   if (_sound_installed && midi_driver == &midi_digmid)
      load_midi_patches();
}

BEGIN_MIDI_DRIVER_LIST
   MIDI_DRIVER_DIGMID
END_MIDI_DRIVER_LIST
