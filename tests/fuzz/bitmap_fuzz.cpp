// The bitmap load fed the fuzzer's bytes as they come.
#include "bitmapload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    loadbitmap(fuzzfile(data, size, "bmp"));
    return 0;
}
