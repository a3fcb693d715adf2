#pragma once

// The entry functions of the fuzz targets. Each runs the bytes through one
// reader the way the brochure does and returns the failure text it met ("" on
// success). Anything a reader must never do (throw outside its failure
// classes, hand back a broken picture or document) aborts, so the fuzzer and
// the corpus replay both see it as a crash.

#include "rtl/exceptions.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <span>
#include <string>
#include <typeinfo>
#include <utility>

namespace fuzz {

using Bytes = std::span<const std::uint8_t>;

std::string runBitmap(Bytes bytes);
std::string runJpeg(Bytes bytes);
std::string runIcon(Bytes bytes);
std::string runRichText(Bytes bytes);
std::string runPlainText(Bytes bytes);
std::string runMetafile(Bytes bytes);

// The picture controls of the town window, width and height: the arms
// (Image2) and the photo (Image1).
inline constexpr std::pair<int, int> kFrames[] = { { 114, 125 }, { 285, 225 } };

// Photos larger than this are only checked up to their header. The fuzzers
// lower it (a picture near the pixel limit takes seconds instrumented, which
// would starve the search); the corpus replay decodes everything.
inline std::int64_t jpegDecodePixelLimit = std::numeric_limits<std::int64_t>::max();

// Reports what a reader must never do, and aborts.
[[noreturn]] void broken(const char *what);

// Runs `read`, turning the failures the reader may meet into their texts;
// `Allowed...` are the failure classes it may throw. Any other exception,
// std::bad_alloc included, is a finding.
template <typename... Allowed, typename Read> std::string guarded(Read read)
{
    try {
        read();
        return {};
    } catch (const vcl::Exception &failure) {
        if (!(... || (dynamic_cast<const Allowed *>(&failure) != nullptr)))
            broken(typeid(failure).name());
        if (failure.Message().empty())
            broken("a failure without a text");
        return failure.Message();
    } catch (const std::exception &other) {
        broken(other.what());
    } catch (...) {
        broken("an exception of no known class");
    }
}

struct Target {
    const char *name; // also the folder of its corpus under fuzz/corpus/
    std::string (*run)(Bytes);
};

inline constexpr Target kTargets[] = {
    { "bitmap", runBitmap },
    { "jpeg", runJpeg },
    { "icon", runIcon },
    { "richtext", runRichText },
    { "plaintext", runPlainText },
    { "metafile", runMetafile },
};

} // namespace fuzz
