// The song load fed the fuzzer's bytes as they come.
#include "songplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    playsong(fuzzfile(data, size, "mid"));
    return 0;
}
