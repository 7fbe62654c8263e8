// stamp now: prints the monotonic time (ns).
// stamp OUT TIMES: copies a recorder's raw output from standard input to OUT
// and writes to TIMES, after every read, the bytes so far and the monotonic
// time (ns) they arrived, so that a test can tell when a sound was heard.
#include <cstdio>
#include <ctime>
#include <unistd.h>

static long long monotonic()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

int main(int argc, char **argv)
{
    if (argc == 2) {
        printf("%lld\n", monotonic());
        return 0;
    }
    if (argc != 3)
        return 2;
    FILE *out = fopen(argv[1], "wb"), *times = fopen(argv[2], "w");
    if (!out || !times)
        return 1;
    static char buf[4096];
    long long total = 0;
    for (ssize_t n; (n = read(0, buf, sizeof buf)) > 0;) {
        long long now = monotonic();
        fwrite(buf, 1, (size_t)n, out);
        fflush(out);
        total += n;
        fprintf(times, "%lld %lld\n", total, now);
        fflush(times);
    }
    return 0;
}
