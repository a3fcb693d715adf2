// orvento-demodata OUTDIR: writes the demo data set the brochure reads.

#include "tools/demodata/demo_data.h"

#include <cstdio>
#include <exception>

// Exit status 2 means a wrong argument count, 1 an exception out of generate, 0 success. The
// summary goes to stdout and both kinds of error to stderr, so a script can keep them apart.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    try {
        const demodata::Report report = demodata::generate(argv[1]);
        std::printf("orvento-demodata: %d files, %.1f MB in %.2f s on %u threads, in %s\n", report.files,
            static_cast<double>(report.bytes) / 1e6, report.seconds, report.threads, argv[1]);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orvento-demodata: %s\n", e.what());
        return 1;
    }
}
