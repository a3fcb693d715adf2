#include "bench/bench_kernels.h"

#include "formats/scale_kernels.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace bench {

const char *forcedKernels(int &argc, char **argv)
{
    using namespace formats::scaling;
    // Static, so the object outlives this call and lasts until the program exits.
    static std::unique_ptr<ForcedKernels> forced;
    constexpr std::string_view flag = "--kernels=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with(flag))
            continue;
        const std::string_view name = arg.substr(flag.size());
        const Kernels *chosen = nullptr;
        for (const Kernels *set : builtKernels()) {
            if (name == set->name)
                chosen = set;
        }
        if (!chosen || !chosen->runs()) {
            std::fprintf(stderr,
                "kernel set \"%.*s\" is not built or does not run here; built:", static_cast<int>(name.size()),
                name.data());
            for (const Kernels *set : builtKernels())
                std::fprintf(stderr, " %s%s", set->name, set->runs() ? "" : " (does not run)");
            std::fprintf(stderr, "\n");
            std::exit(2);
        }
        forced = std::make_unique<ForcedKernels>(*chosen);
        // Closes the gap so a later parser does not meet the flag: with argc 3 and i 1, argv[2]
        // moves to argv[1] and argc becomes 2. Only the first such flag is taken.
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        break;
    }
    return kernels().name;
}

} // namespace bench
