// The libFuzzer entry of one target, chosen at build time by ORVENTO_FUZZ_RUN.
#include "fuzz/targets/fuzz_targets.h"
#ifdef ORVENTO_FUZZ_QT
#include "fuzz/targets/fuzz_qt_targets.h"
#endif

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Past this, a decode takes seconds instrumented; the hand-made bombs in
    // the corpus replay cover the larger pictures.
    fuzz::jpegDecodePixelLimit = 16'000'000;
#ifdef ORVENTO_FUZZ_QT
    fuzz::startQt();
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ORVENTO_FUZZ_RUN(fuzz::Bytes(data, size));
    return 0;
}
