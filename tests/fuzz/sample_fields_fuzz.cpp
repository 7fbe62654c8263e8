// The sample load fed files built chunk by chunk: format chunks of every
// coding, channel count, rate and depth at their edges, data chunks whose
// claimed length differs from what follows, other chunks, and the pad byte
// after an odd length, there or not. A pad byte 'd' before a chunk named
// "ata " is what the reader, which skips no pad byte, takes for a "data".
#include "sampleload.h"
#include "fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    bytes b;
    text(b, "RIFF");
    le(b, 0, 4);
    text(b, in.ConsumeIntegralInRange(0, 15) ? "WAVE" : "AVI ");
    for (int chunks = in.ConsumeIntegralInRange(0, 6); chunks > 0; chunks--) {
        size_t at = b.size();
        uint32_t len;
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            text(b, "fmt ");
            le(b, 0, 4);
            uint32_t channels = pick(in, {1, 2, 0, 3, 4}), bits = pick(in, {8, 16, 0, 12, 24, 32, 4});
            uint32_t rate = pick(in, {22050, 44100, 48000, 8000, 11025, 96000, 192000, 192001, 1, 0});
            le(b, pick(in, {1, 1, 3, 0xfffe, 2, 0}), 2);
            le(b, channels, 2), le(b, rate, 4);
            le(b, rate * channels * bits / 8, 4), le(b, channels * bits / 8, 2), le(b, bits, 2);
            len = pick(in, {16, 18, 40, 14, 0});
            if (len > 16)
                fill(in, b, len - 16 < 64 ? len - 16 : 64);
            break;
        }
        case 1:
            text(b, "data");
            le(b, 0, 4);
            len = pick(in, {0, 1, 2, 3, 4, 5, 100, 101, 4096, 4097});
            fill(in, b, len < 65536 ? len : 65536);
            break;
        default:
            text(b, in.PickValueInArray({"LIST", "fact", "cue ", "data", "fmt ", "ata "}));
            le(b, 0, 4);
            len = in.ConsumeIntegralInRange(0, 64);
            fill(in, b, len);
            break;
        }
        length(in, b, at + 4, b.size() - at - 8);
        if ((b.size() - at) % 2 && in.ConsumeBool())
            b.push_back((uint8_t)pick(in, {0, 'd'}));  // the pad byte
    }
    if (in.ConsumeIntegralInRange(0, 7) == 0)
        fill(in, b, in.ConsumeIntegralInRange(1, 9));
    length(in, b, 4, b.size() - 8);
    loadsample(fuzzfile(b.data(), b.size(), "wav"));
    return 0;
}
