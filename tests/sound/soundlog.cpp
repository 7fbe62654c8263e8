// LD_PRELOAD into the game: writes the monotonic time (ns) of every play_sample
// call, one a line, to the file named by GOBBLEDOT_SOUNDLOG, so that a test can
// find each effect in a recording of the sound server.
#include <allegro.h>

#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" int play_sample(const SAMPLE *spl, int vol, int pan, int freq, int loop)
{
    using real_t = int (*)(const SAMPLE *, int, int, int, int);
    static real_t real = (real_t)dlsym(RTLD_NEXT, "play_sample");
    static FILE *log = getenv("GOBBLEDOT_SOUNDLOG") ? fopen(getenv("GOBBLEDOT_SOUNDLOG"), "w") : NULL;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (log) {
        fprintf(log, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        fflush(log);
    }
    return real(spl, vol, pan, freq, loop);
}
