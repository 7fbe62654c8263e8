// The game's sample load: its check, the library's reader, then every frame of
// the sample read, as the mixer reads it while it plays.
#pragma once

#include "fuzzfile.h"

static void loadsample(const char *file)
{
    static int started = (fuzzstart(), 1);
    (void)started;
    if (fuzzchecked() && samplefault(file))
        return;
    SAMPLE *s = load_sample(file);
    if (!s)
        return;
    if ((s->bits != 8 && s->bits != 16) || s->len <= 0)
        abort();
    unsigned long n = s->len * (s->stereo ? 2 : 1), sum = 0;
    for (unsigned long i = 0; i < n; i++)
        sum += s->bits == 8 ? ((const uint8_t *)s->data)[i] : ((const uint16_t *)s->data)[i];
    volatile unsigned long keep = sum;
    (void)keep;
    destroy_sample(s);
}
