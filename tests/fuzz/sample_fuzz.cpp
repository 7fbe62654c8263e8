// The sample load fed the fuzzer's bytes as they come.
#include "sampleload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    loadsample(fuzzfile(data, size, "wav"));
    return 0;
}
