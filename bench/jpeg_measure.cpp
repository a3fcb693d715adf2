// usage: jpeg_measure WIDTH HEIGHT FILE...
// Decodes each photo as the town window shows it (scaled to WIDTH x HEIGHT
// a strip at a time) and prints the failure met, if any, and the wall time
// of the decode alone, the file already in memory.
#include "formats/jpeg_reader.h"
#include "rtl/exceptions.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT FILE...\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        std::string failure = "shown";
        const auto start = std::chrono::steady_clock::now();
        try {
            formats::decodeJpegScaled(bytes, width, height);
        } catch (const vcl::Exception &error) {
            failure = error.Message();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%s\t%zu bytes\t%.3f s\t%s\n", argv[i], bytes.size(), took.count(), failure.c_str());
    }
    return 0;
}
