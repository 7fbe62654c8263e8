// Gobbledot: the game's digital sound driver on the desktop's sound server
// (sound_linux.cpp), over PipeWire (sound_pipewire.cpp) or PulseAudio
// (sound_pulse.cpp). The server pulls: each time it asks for sound, its own
// thread has the library's mixer mix it.
#pragma once

#include <cstdint>

const int soundrate = 44100;  // the mixer's rate; the server converts to its own

// From the server's thread, each time it asks: FRAMES of 16-bit stereo mixed
// into OUT (silence until the mixer is set up).
void pullsound(int16_t *out, int frames);

// From the server's thread once a stream that played is lost (the server went
// away): the driver closes it and tries again, off the game's thread.
void serverlost();

// Opens a stream that asks the server to hold FRAMES queued; false where the
// server does not run (or has no sink to link it to). Closing from the
// server's own thread is not allowed.
bool pipewireopen(int frames);
void pipewireclose();
bool pulseopen(int frames);
void pulseclose();

// platformsound() (platform.h): the driver is put first in the library's list,
// before its own ALSA driver, which autodetection takes where no server runs.
void registersound();
