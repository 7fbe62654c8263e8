// LD_PRELOAD library for play-measure.sh: counts the game's frames from
// outside. drawframe() writes the score line with one textprintf_ex() a frame;
// this one writes the same text, and keeps in the file $GOBBLEDOT_FRAMES two
// numbers, the frames drawn and the library's retrace_count at the last one,
// where the script reads them while the game runs.
#include <allegro.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

static long *counts()
{
    static long *at;
    static bool tried;
    if (!tried) {
        tried = true;
        const char *file = getenv("GOBBLEDOT_FRAMES");
        int fd = file ? open(file, O_RDWR | O_CREAT | O_TRUNC, 0644) : -1;
        if (fd >= 0 && ftruncate(fd, 2 * sizeof(long)) == 0) {
            void *p = mmap(nullptr, 2 * sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            at = p == MAP_FAILED ? nullptr : (long *)p;
        }
        if (fd >= 0)
            close(fd);
    }
    return at;
}

extern "C" void textprintf_ex(BITMAP *bmp, const FONT *f, int x, int y, int color, int bg, const char *format, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    textout_ex(bmp, f, text, x, y, color, bg);
    if (long *c = counts()) {
        c[0]++;
        c[1] = retrace_count;
    }
}
