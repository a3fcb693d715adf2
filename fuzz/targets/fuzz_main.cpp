// The libFuzzer entry of one target, chosen at build time by ORVENTO_FUZZ_RUN.
#include "fuzz/targets/fuzz_targets.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The hand-made bombs in the corpus replay cover the large pictures.
    fuzz::jpegDecodePixelLimit = 4'000'000;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ORVENTO_FUZZ_RUN(fuzz::Bytes(data, size));
    return 0;
}
