// LD_PRELOAD library: time() answers $GOBBLEDOT_TIME (seconds since the epoch)
// when it is set, so the game's seed is known. Every other clock stays real,
// so the library's timers, key events and retrace wait work as usual.
#include <cstdlib>
#include <ctime>

extern "C" time_t time(time_t *out)
{
    const char *fixed = getenv("GOBBLEDOT_TIME");
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    time_t t = fixed ? (time_t)strtoll(fixed, nullptr, 10) : now.tv_sec;
    if (out)
        *out = t;
    return t;
}
