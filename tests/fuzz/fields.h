// What the field-by-field fuzzers share: numbers the fuzzer picks, mostly the
// plain values and those at the edges where a reader's sums turn over, and
// files put together from them, field after field.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

typedef std::vector<uint8_t> bytes;

// Three times in four one of LIKELY, else any number at all.
static inline uint32_t pick(FuzzedDataProvider &in, std::initializer_list<uint32_t> likely)
{
    if (in.ConsumeIntegralInRange(0, 3) != 0)
        return likely.begin()[in.ConsumeIntegralInRange<size_t>(0, likely.size() - 1)];
    return in.ConsumeIntegral<uint32_t>();
}

static inline void le(bytes &b, uint32_t v, int n)
{
    for (int i = 0; i < n; i++)
        b.push_back(v >> 8 * i & 255);
}

static inline void be(bytes &b, uint32_t v, int n)
{
    for (int i = n - 1; i >= 0; i--)
        b.push_back(v >> 8 * i & 255);
}

static inline void text(bytes &b, const char *s)
{
    while (*s)
        b.push_back((uint8_t)*s++);
}

// COUNT bytes of the input, then zeros once it runs out.
static inline void fill(FuzzedDataProvider &in, bytes &b, size_t count)
{
    bytes some = in.ConsumeBytes<uint8_t>(count);
    b.insert(b.end(), some.begin(), some.end());
    b.resize(b.size() + count - some.size());
}

// A little-endian length at AT, now the true one or one the fuzzer picks.
static inline void length(FuzzedDataProvider &in, bytes &b, size_t at, uint32_t truth)
{
    uint32_t v = in.ConsumeBool() ? truth : pick(in, {truth + 1, truth - 1, 0, 0x7fffffff, 0x80000000, 0xffffffff});
    for (int i = 0; i < 4; i++)
        b[at + i] = v >> 8 * i & 255;
}
