// What one frame of the game costs, piece by piece, measured side by side
// (repetitions interleaved) so that the ratios hold on a busy machine; then a
// summary: composition against the memset+memcpy floor, and the frame rate
// against the display's vblanks. Needs a display and the data files in
// the working directory, like the game: see the README.
#include "gobbledot.h"
#include "../tests/harness/vblanks.h"

#include <xalleg.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

// Four ball steps, one key, the pickups, the six pairs, the four hero tests.
static void rules(benchmark::State &state)
{
    key[KEY_RIGHT] = 1;
    for (auto _ : state)
        playframe();
    key[KEY_RIGHT] = 0;
}
BENCHMARK(rules);

// The clear, the pickups' upkeep, the seven sprites and the score line.
static void compose(benchmark::State &state)
{
    for (auto _ : state)
        drawframe();
}
BENCHMARK(compose);

// The least any composition can cost: fill a 640x480 byte buffer, copy it.
static void floor_memset_memcpy(benchmark::State &state)
{
    size_t n = (size_t)SCREEN_W * SCREEN_H;
    std::vector<unsigned char> from(n), to(n);
    for (auto _ : state) {
        memset(from.data(), 15, n);
        memcpy(to.data(), from.data(), n);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(floor_memset_memcpy);

// The same bytes a row at a time, as the library fills and copies a bitmap.
// Where the C library copies a large block with a slow "rep movsb" (seen on
// some virtual machines), this floor is the lower one.
static void floor_by_rows(benchmark::State &state)
{
    size_t w = SCREEN_W, h = SCREEN_H;
    std::vector<unsigned char> from(w * h), to(w * h);
    for (auto _ : state) {
        for (size_t y = 0; y < h; y++)
            memset(&from[y * w], 15, w);
        for (size_t y = 0; y < h; y++)
            memcpy(&to[y * w], &from[y * w], w);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(floor_by_rows);

static void blit_to_screen(benchmark::State &state)
{
    drawframe();
    for (auto _ : state)
        blit(buffer, screen, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
}
BENCHMARK(blit_to_screen);

// As gameloop() plays: rules, composition, retrace wait and copy, against the
// display's vblanks for the window.
static void whole_frame(benchmark::State &state)
{
    int64_t vblanks = vblanksnow(_xwin.window);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        playframe();
        redraw();
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["frames/s"] = state.iterations() / secs;
    state.counters["vblanks/s"] = (vblanksnow(_xwin.window) - vblanks) / secs;
}
BENCHMARK(whole_frame)->UseRealTime()->MinTime(2.0);

// Shows the runs as usual and keeps them for the summary.
class keeper : public benchmark::ConsoleReporter
{
public:
    keeper() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    std::map<std::string, std::vector<Run>> runs;
    void ReportRuns(const std::vector<Run> &report) override
    {
        for (const Run &r : report)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                runs[r.run_name.function_name].push_back(r);
        ConsoleReporter::ReportRuns(report);
    }
};

static double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// CPU time per iteration in microseconds, or a counter: the median over the
// repetitions.
static double figure(keeper &k, const std::string &name, const char *counter = nullptr)
{
    std::vector<double> v;
    for (const auto &r : k.runs[name])
        v.push_back(counter ? (double)r.counters.at(counter) : r.cpu_accumulated_time / r.iterations * 1e6);
    return median(v);
}

int main(int argc, char **argv)
{
    // Defaults first, so the command line can override them.
    std::vector<char *> args{argv[0]};
    char reps[] = "--benchmark_repetitions=5", mix[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(reps);
    args.push_back(mix);
    args.insert(args.end(), argv + 1, argv + argc);
    int n = (int)args.size();
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 2;

    setup();
    initgame();

    keeper k;
    benchmark::RunSpecifiedBenchmarks(&k);

    printf("\n");
    for (const char *floor : {"floor_memset_memcpy", "floor_by_rows"})
        if (k.runs.count("compose") && k.runs.count(floor)) {
            double c = figure(k, "compose"), f = figure(k, floor);
            printf("composition %.2f us, %s %.2f us: %.2f times that floor (target: at most 3)\n", c, floor, f,
                   c / f);
        }
    if (k.runs.count("rules"))
        printf("rules of one frame: %.3f us\n", figure(k, "rules"));
    if (k.runs.count("blit_to_screen"))
        printf("blit to the window: %.1f us of the game's CPU\n", figure(k, "blit_to_screen"));
    if (k.runs.count("whole_frame")) {
        double fps = figure(k, "whole_frame", "frames/s"), rps = figure(k, "whole_frame", "vblanks/s");
        printf("frame rate %.2f/s, the display's vblanks %.2f/s: %+.2f%% (target: within 2%%)\n", fps, rps,
               (fps / rps - 1) * 100);
    }
    benchmark::Shutdown();
    shutdown();
    return 0;
}
