// The libFuzzer entry of one target, chosen at build time by ORVENTO_FUZZ_RUN.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ORVENTO_FUZZ_RUN(fuzz::Bytes(data, size));
    return 0;
}
