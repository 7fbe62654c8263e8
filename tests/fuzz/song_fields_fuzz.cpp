// The song load fed files built event by event: headers of every type, track
// count and division, tracks of channel messages with and without running
// status, data bytes at and past 0x7f, system exclusives and meta events whose
// lengths differ from what follows, tempos, stray system bytes, times written
// in one to five bytes (padded with leading 0x80s, so a first time can look
// like a status byte), long stretches of events at one tick, and tracks that
// end early, late or never.
#include "songplay.h"
#include "fields.h"

// A time written in WIDTH bytes at least.
static void delta(bytes &b, uint32_t v, int width)
{
    int n = 1;
    while (n < 5 && v >> 7 * n)
        n++;
    if (width > n)
        n = width;
    for (int i = n - 1; i >= 0; i--)
        b.push_back((i ? 0x80 : 0) | (v >> 7 * i & 0x7f));
}

static void when(FuzzedDataProvider &in, bytes &b)
{
    delta(b, pick(in, {0, 0, 0, 1, 24, 96, 0x7f, 0x80, 0x3fff, 0x4000, 0x0fffffff, 0x99 << 14 | 0x08 << 7}),
          in.ConsumeIntegralInRange(0, 7) ? 1 : in.ConsumeIntegralInRange(2, 5));
}

static uint8_t databyte(FuzzedDataProvider &in)
{
    return pick(in, {60, 64, 0, 1, 2, 0x7b, 0x79, 0x7f, 0x80, 0x88, 0xff, 0x40, 0x20});
}

static bytes track(FuzzedDataProvider &in, size_t most)
{
    bytes t;
    bytes last;  // the event before, without its time
    int status = 0;
    for (int n = in.ConsumeIntegralInRange(0, 48); n > 0 && t.size() < most; n--) {
        when(in, t);
        size_t at = t.size();
        switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: case 1: case 2: {
            int kind = in.PickValueInArray({0x80, 0x90, 0x90, 0xa0, 0xb0, 0xc0, 0xd0, 0xe0});
            int event = kind | in.ConsumeIntegralInRange(0, 15);
            if (event != status || in.ConsumeIntegralInRange(0, 3) == 0)
                t.push_back(event);
            status = event;
            t.push_back(databyte(in));
            if (kind != 0xc0 && kind != 0xd0)
                t.push_back(databyte(in));
            break;
        }
        case 3: {
            t.push_back(in.ConsumeBool() ? 0xf0 : 0xf7);
            uint32_t len = in.ConsumeIntegralInRange(0, 16);
            delta(t, in.ConsumeBool() ? len : pick(in, {len + 1, 0x7f, 0x0fffffff}), 1);
            fill(in, t, len);
            break;
        }
        case 4: {
            uint8_t type = pick(in, {0x51, 0x51, 0x2f, 0x01, 0x03, 0x58, 0x59, 0x20, 0x21, 0x7f});
            uint32_t len = type == 0x51 ? pick(in, {3, 2, 4, 0}) : type == 0x2f ? pick(in, {0, 1}) : in.ConsumeIntegralInRange(0, 16);
            t.push_back(0xff);
            t.push_back(type);
            delta(t, in.ConsumeBool() ? len : pick(in, {len + 1, 0x7f, 0x0fffffff}), 1);
            if (type == 0x51 && len >= 3) {
                be(t, pick(in, {500000, 1000, 999, 27000, 1, 0, 0xffffff, 250000}), 3);
                len -= 3;
            }
            fill(in, t, len < 64 ? len : 64);
            break;
        }
        case 5:
            t.push_back(pick(in, {0xf1, 0xf2, 0xf3, 0xf6, 0xf8, 0xfe}));
            break;
        case 6:
            // The event before, again and again at one tick.
            if (!last.empty()) {
                t.insert(t.end(), last.begin(), last.end());
                if (status && last[0] == status && in.ConsumeBool())
                    last.erase(last.begin());
                for (uint32_t k = pick(in, {2, 100, 1023, 1024, 1025, 3000}); k > 1 && t.size() < most; k--) {
                    t.push_back(0);
                    t.insert(t.end(), last.begin(), last.end());
                }
            }
            at = t.size();  // the event before stays the one repeated
            break;
        default:
            fill(in, t, in.ConsumeIntegralInRange(1, 4));
            break;
        }
        if (t.size() > at)
            last.assign(t.begin() + at, t.end());
    }
    if (in.ConsumeIntegralInRange(0, 7)) {
        when(in, t);
        t.insert(t.end(), {0xff, 0x2f, 0x00});
    }
    return t;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    int tracks = in.ConsumeIntegralInRange(0, 7) ? in.ConsumeIntegralInRange(1, 4) : in.ConsumeIntegralInRange(0, 33);
    bytes b;
    text(b, "MThd");
    be(b, pick(in, {6, 6, 8, 0}), 4);
    be(b, pick(in, {1, 0, 2, 3}), 2);
    be(b, in.ConsumeIntegralInRange(0, 7) ? tracks : pick(in, {0, 33, 0xffff, (uint32_t)tracks + 1}), 2);
    be(b, pick(in, {96, 480, 120, 1, 1193, 0x7fff, 0, 0x8000, 0xe728}), 2);
    for (int i = 0; i < tracks; i++) {
        text(b, "MTrk");
        size_t at = b.size();
        be(b, 0, 4);
        bytes t = track(in, 1 << 20);
        b.insert(b.end(), t.begin(), t.end());
        uint32_t len = t.size();
        if (!in.ConsumeIntegralInRange(0, 7))
            len = pick(in, {len + 1, len - 1, 0, 0x7fffffff, 0xffffffff});
        for (int k = 0; k < 4; k++)
            b[at + k] = len >> 8 * (3 - k) & 255;
    }
    if (!in.ConsumeIntegralInRange(0, 15)) {  // wrapped in RIFF, as some programs write songs
        bytes r;
        text(r, "RIFF");
        le(r, b.size() + 12, 4);
        text(r, "RMIDdata");
        le(r, b.size(), 4);
        r.insert(r.end(), b.begin(), b.end());
        b.swap(r);
    }
    playsong(fuzzfile(b.data(), b.size(), "mid"));
    return 0;
}
