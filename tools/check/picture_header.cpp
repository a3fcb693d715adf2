#include "tools/check/picture_header.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <vector>

namespace datacheck {

namespace {

// Enough for any real file's segments before its frame; a walk past it is
// given up.
constexpr int kMaxMarkers = 10'000;

std::uint16_t big16(const std::uint8_t *p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// A TIFF structure's numbers, in its own byte order.
struct Tiff {
    std::span<const std::uint8_t> data;
    bool little = false;

    bool has(std::uint64_t at, std::uint64_t size) const { return at <= data.size() && size <= data.size() - at; }
    std::uint32_t u16(std::uint64_t at) const
    {
        const std::uint8_t *p = data.data() + at;
        return little ? p[0] | p[1] << 8 : p[0] << 8 | p[1];
    }
    std::uint32_t u32(std::uint64_t at) const
    {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    }
};

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

} // namespace

int exifOrientation(std::span<const std::uint8_t> app1)
{
    static constexpr std::array<std::uint8_t, 6> kExif = { 'E', 'x', 'i', 'f', 0, 0 };
    if (app1.size() < kExif.size() + 8 || !std::equal(kExif.begin(), kExif.end(), app1.begin()))
        return 0;
    Tiff tiff { app1.subspan(kExif.size()) };
    if (tiff.data[0] == 'I' && tiff.data[1] == 'I')
        tiff.little = true;
    else if (!(tiff.data[0] == 'M' && tiff.data[1] == 'M'))
        return 0;
    if (tiff.u16(2) != 42)
        return 0;
    // The first image's directory: a count, then entries of 12 bytes.
    const std::uint64_t ifd = tiff.u32(4);
    if (!tiff.has(ifd, 2))
        return 0;
    const std::uint32_t entries = tiff.u16(ifd);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = ifd + 2 + std::uint64_t { 12 } * i;
        if (!tiff.has(entry, 12))
            return 0;
        if (tiff.u16(entry) != kOrientationTag)
            continue;
        if (tiff.u16(entry + 2) != kShortType || tiff.u32(entry + 4) != 1)
            return 0;
        const std::uint32_t value = tiff.u16(entry + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 0;
    }
    return 0;
}

PhotoHeader readPhotoHeader(const std::filesystem::path &path)
{
    PhotoHeader header;
    std::ifstream in(path, std::ios::binary);
    std::array<std::uint8_t, 4> head {};
    if (!in.read(reinterpret_cast<char *>(head.data()), 2) || head[0] != 0xFF || head[1] != 0xD8)
        return header;
    bool orientationSeen = false;
    for (int n = 0; n < kMaxMarkers; ++n) {
        // A marker, after any fill bytes 0xFF.
        int byte = in.get();
        if (byte != 0xFF)
            return header;
        while (byte == 0xFF)
            byte = in.get();
        if (byte == EOF)
            return header;
        const auto marker = static_cast<std::uint8_t>(byte);
        if (marker == 0xD9)
            return header; // end of image
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length of their own
        if (!in.read(reinterpret_cast<char *>(head.data()), 2))
            return header;
        const std::uint16_t length = big16(head.data());
        if (length < 2)
            return header;
        const std::size_t payload = length - 2u;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        const bool exif = marker == 0xE1 && !orientationSeen;
        if (marker == 0xDA) {
            header.scanOffset = static_cast<std::uint64_t>(in.tellg()) + payload;
            return header;
        }
        if (!frame && !exif) {
            in.seekg(static_cast<std::streamoff>(payload), std::ios::cur);
            continue;
        }
        std::vector<std::uint8_t> bytes(payload);
        if (!in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(payload)))
            return header;
        if (exif) {
            header.orientation = exifOrientation(bytes);
            orientationSeen = header.orientation != 0;
        } else if (!header.frameFound && bytes.size() >= 5) {
            // Start of frame n: 0xC0 + n; 2, 6, 10 and 14 progressive, 9 and up
            // arithmetic-coded.
            const int type = marker - 0xC0;
            header.frameFound = true;
            header.progressive = type == 2 || type == 6 || type == 10 || type == 14;
            header.arithmetic = type >= 9;
            header.height = big16(bytes.data() + 1);
            header.width = big16(bytes.data() + 3);
        }
    }
    return header;
}

std::optional<std::pair<int, int>> readBitmapSize(const std::filesystem::path &path)
{
    // The file header (14 bytes), then the size of the info header and the
    // size: 16-bit in the old 12-byte header, 32-bit signed after it (a
    // negative height runs top down).
    std::array<std::uint8_t, 26> head {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char *>(head.data()), head.size()) || head[0] != 'B' || head[1] != 'M')
        return std::nullopt;
    const auto little32 = [&](std::size_t at) {
        return static_cast<std::int32_t>(
            std::uint32_t { head[at] } | head[at + 1] << 8 | head[at + 2] << 16 | std::uint32_t { head[at + 3] } << 24);
    };
    if (little32(14) == 12)
        return std::pair { head[18] | head[19] << 8, head[20] | head[21] << 8 };
    const std::int64_t height = little32(22);
    return std::pair { little32(18),
        static_cast<int>(std::min<std::int64_t>(height < 0 ? -height : height, INT32_MAX)) };
}

} // namespace datacheck
