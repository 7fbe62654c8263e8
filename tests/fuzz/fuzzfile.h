// What the three loader fuzzers share: the library started without a display,
// and each input written to a file of its own, since the library picks its
// reader by the file's name as the game loads it.
#pragma once

#include "gobbledot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

static void fuzzstart()
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        abort();
}

// GOBBLEDOT_FUZZ_UNCHECKED=1 leaves the game's checks out, to see what the
// library alone does with an input.
static int fuzzchecked()
{
    static int checked = !getenv("GOBBLEDOT_FUZZ_UNCHECKED");
    return checked;
}

static const char *fuzzfile(const uint8_t *data, size_t size, const char *ext)
{
    static char name[512];
    if (!name[0]) {
        const char *dir = getenv("TMPDIR");
        snprintf(name, sizeof name, "%s/gobbledot-fuzz-%d.%s", dir ? dir : "/tmp", (int)getpid(), ext);
        atexit([] { remove(name); });
    }
    FILE *f = fopen(name, "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0)
        abort();
    return name;
}
