// The bitmap load fed files built field by field: the Windows, OS/2 and later
// headers, sizes and depths at their edges, palettes, bit-field masks, rows
// with and without their padding, and RLE streams of runs, escapes, moves and literal stretches.
#include "bitmapload.h"
#include "fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    uint32_t head = pick(in, {40, 40, 12, 108, 124, 64, 16});
    uint32_t w = pick(in, {1, 2, 3, 4, 5, 7, 8, 9, 31, 32, 33, 64, 640, 641, 0, 0xffff, 0x10000, 0x7fffffff, 0xffffffff});
    uint32_t h = pick(in, {1, 2, 3, 4, 8, 33, 480, 481, 0, 0xffff, 0x10000, 0xffffffff, 0xfffffffe, 0x80000000});
    uint32_t bits = pick(in, {8, 8, 1, 4, 16, 24, 32, 2, 0});
    uint32_t compression = pick(in, {0, 0, 0, 1, 2, 3, 4});
    uint32_t colours = pick(in, {0, 2, 16, 256, 257, 1, 0x10000});
    int os2 = head == 12;

    bytes b;
    text(b, "BM");
    le(b, 0, 4);  // the file's size, set below
    le(b, pick(in, {0}), 4);
    le(b, 0, 4);  // the offset of the pixels, set below
    le(b, head, 4);
    if (os2) {
        le(b, w, 2), le(b, h, 2), le(b, pick(in, {1}), 2), le(b, bits, 2);
    } else {
        le(b, w, 4), le(b, h, 4), le(b, pick(in, {1}), 2), le(b, bits, 2);
        le(b, compression, 4);
        le(b, pick(in, {0}), 4);  // the pixels' size
        le(b, pick(in, {2835}), 4), le(b, pick(in, {2835}), 4);
        le(b, colours, 4), le(b, pick(in, {0}), 4);
        if (head > 40)
            fill(in, b, head - 40 < 256 ? head - 40 : 256);
        if (compression == 3) {  // the masks of red, green and blue
            le(b, pick(in, {0xf800, 0x7c00, 0xff0000}), 4);
            le(b, pick(in, {0x7e0, 0x3e0, 0xff00}), 4);
            le(b, pick(in, {0x1f, 0xff}), 4);
        }
    }
    size_t entries = colours ? colours : bits <= 8 ? 1u << bits : 0;
    fill(in, b, (entries < 300 ? entries : 300) * (os2 ? 3 : 4));
    uint32_t offset = b.size();
    if (!in.ConsumeBool())
        offset = pick(in, {offset + 1, offset - 1, 14 + head, 0, 0x7ffffff0, 0xffffffff});
    for (int i = 0; i < 4; i++)
        b[10 + i] = offset >> 8 * i & 255;

    size_t most = 1 << 18;
    if (compression == 1 || compression == 2) {
        // A stream of runs and escapes: end of line, end of bitmap, a move, a
        // literal stretch with its padding byte.
        while (in.remaining_bytes() && b.size() < most) {
            switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0: b.push_back(in.ConsumeIntegral<uint8_t>()); b.push_back(in.ConsumeIntegral<uint8_t>()); break;
            case 1: b.push_back(0); b.push_back(0); break;
            case 2: b.push_back(0); b.push_back(1); break;
            case 3: b.push_back(0); b.push_back(2); b.push_back(pick(in, {1, 255})); b.push_back(pick(in, {1, 255})); break;
            default: {
                uint8_t n = pick(in, {3, 4, 255});
                b.push_back(0);
                b.push_back(n);
                fill(in, b, (compression == 2 ? (n + 1) / 2 : n + 1) / 2 * 2);
            }
            }
        }
    } else {
        uint64_t row = ((uint64_t)(w & 0xffff) * bits + 31) / 32 * 4;
        if (in.ConsumeBool())
            row = ((uint64_t)(w & 0xffff) * bits + 7) / 8;  // the padding forgotten
        uint64_t want = row * (h & 0xffff);
        if (in.ConsumeBool())
            want += (int8_t)in.ConsumeIntegral<uint8_t>();
        fill(in, b, want < most ? want : most);
    }
    length(in, b, 2, b.size());
    loadbitmap(fuzzfile(b.data(), b.size(), "bmp"));
    return 0;
}
