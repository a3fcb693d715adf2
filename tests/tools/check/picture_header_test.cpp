// What the checker reads from a picture's header without decoding it: the
// EXIF orientation, a JPEG's coding and size, a bitmap's size.

#include "formats/raster.h"
#include "tools/check/picture_header.h"
#include "tools/imagewrite/image_writer.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes &out, std::uint32_t v, bool little)
{
    if (little) {
        out.push_back(v & 0xFF);
        out.push_back(v >> 8 & 0xFF);
    } else {
        out.push_back(v >> 8 & 0xFF);
        out.push_back(v & 0xFF);
    }
}

void put32(Bytes &out, std::uint32_t v, bool little)
{
    put16(out, little ? v & 0xFFFF : v >> 16, little);
    put16(out, little ? v >> 16 : v & 0xFFFF, little);
}

struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
};

// An APP1 payload: "Exif\0\0", a TIFF header, and the first directory
// (claiming `claimed` entries, the real count by default) at `ifd`.
Bytes exif(bool little, const std::vector<Entry> &entries, std::uint32_t ifd = 8, int claimed = -1)
{
    Bytes out = { 'E', 'x', 'i', 'f', 0, 0 };
    out.push_back(little ? 'I' : 'M');
    out.push_back(little ? 'I' : 'M');
    put16(out, 42, little);
    put32(out, ifd, little);
    put16(out, claimed < 0 ? static_cast<std::uint32_t>(entries.size()) : static_cast<std::uint32_t>(claimed), little);
    for (const Entry &e : entries) {
        put16(out, e.tag, little);
        put16(out, e.type, little);
        put32(out, e.count, little);
        if (e.type == 3) { // a SHORT sits in the first two bytes of the field
            put16(out, e.value, little);
            put16(out, 0, little);
        } else {
            put32(out, e.value, little);
        }
    }
    put32(out, 0, little); // no next directory
    return out;
}

TEST(ExifOrientation, ReadsTheTagOfTheFirstDirectoryOnly)
{
    constexpr Entry kWidth { 0x0100, 3, 1, 4000 };
    const std::vector<std::pair<const char *, std::pair<Bytes, int>>> cases = {
        { "Intel order, 6", { exif(true, { kWidth, { 0x0112, 3, 1, 6 } }), 6 } },
        { "Motorola order, 3", { exif(false, { { 0x0112, 3, 1, 3 } }), 3 } },
        { "upright", { exif(true, { { 0x0112, 3, 1, 1 } }), 1 } },
        { "value out of range", { exif(true, { { 0x0112, 3, 1, 9 } }), 0 } },
        { "value 0", { exif(true, { { 0x0112, 3, 1, 0 } }), 0 } },
        { "wrong type", { exif(true, { { 0x0112, 4, 1, 6 } }), 0 } },
        { "two values", { exif(true, { { 0x0112, 3, 2, 6 } }), 0 } },
        { "no orientation", { exif(true, { kWidth }), 0 } },
        { "directory past the end", { exif(true, { { 0x0112, 3, 1, 6 } }, 4000), 0 } },
        { "directory offset near 2^32", { exif(true, { { 0x0112, 3, 1, 6 } }, 0xFFFFFFF0u), 0 } },
        { "more entries claimed than held", { exif(true, { kWidth }, 8, 60000), 0 } },
        { "not EXIF", { Bytes { 'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.', 'a', 'd', 'o', 'b', 'e' }, 0 } },
        { "cut short", { Bytes { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I' }, 0 } },
        { "empty", { Bytes {}, 0 } },
    };
    for (const auto &[what, c] : cases)
        EXPECT_EQ(datacheck::exifOrientation(c.first), c.second) << what;
}

formats::Raster flat(int width, int height)
{
    formats::Raster raster;
    raster.width = width;
    raster.height = height;
    raster.pixels.assign(static_cast<std::size_t>(width) * height, 0xFF808080u);
    return raster;
}

class HeaderFile : public testing::Test {
protected:
    void SetUp() override { path_ = fs::temp_directory_path() / ("orvento-header-" + std::to_string(::getpid())); }
    void TearDown() override { fs::remove(path_); }
    void write(const Bytes &bytes) const
    {
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path path_;
};

// Where the first marker 0xFF `code` stands.
std::size_t markerAt(const Bytes &bytes, std::uint8_t code)
{
    for (std::size_t at = 0; at + 1 < bytes.size(); ++at)
        if (bytes[at] == 0xFF && bytes[at + 1] == code)
            return at;
    return bytes.size();
}

TEST_F(HeaderFile, JpegCodingSizeAndOrientationFromTheMarkers)
{
    struct Case {
        const char *what;
        bool progressive; // as written
        std::uint8_t frame; // the start-of-frame marker it is given
        bool wantProgressive, wantArithmetic;
    };
    const std::vector<Case> cases = {
        { "baseline", false, 0xC0, false, false },
        { "extended", false, 0xC1, false, false },
        { "progressive", true, 0xC2, true, false },
        { "arithmetic", false, 0xC9, false, true },
        { "progressive arithmetic", true, 0xCA, true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = imagewrite::jpeg(flat(64, 40), { .progressive = c.progressive });
        const std::size_t frame = markerAt(file, c.progressive ? 0xC2 : 0xC0);
        ASSERT_LT(frame, file.size());
        file[frame + 1] = c.frame;
        // EXIF after the start of image, behind a fill byte.
        Bytes app1 = exif(false, { { 0x0112, 3, 1, 8 } });
        Bytes segment = { 0xFF, 0xFF, 0xE1 };
        put16(segment, static_cast<std::uint32_t>(app1.size() + 2), false);
        segment.insert(segment.end(), app1.begin(), app1.end());
        file.insert(file.begin() + 2, segment.begin(), segment.end());
        write(file);

        const datacheck::PhotoHeader header = datacheck::readPhotoHeader(path_);
        EXPECT_TRUE(header.frameFound);
        EXPECT_EQ(header.progressive, c.wantProgressive);
        EXPECT_EQ(header.arithmetic, c.wantArithmetic);
        EXPECT_EQ(header.width, 64);
        EXPECT_EQ(header.height, 40);
        EXPECT_EQ(header.orientation, 8);
        const std::size_t scan = markerAt(file, 0xDA);
        EXPECT_EQ(header.scanOffset, scan + 2 + (file[scan + 2] << 8 | file[scan + 3]));
    }
}

TEST_F(HeaderFile, AnythingElseGivesNoFrame)
{
    const Bytes jpeg = imagewrite::jpeg(flat(64, 40));
    const std::vector<std::pair<const char *, Bytes>> cases = {
        { "a bitmap", imagewrite::bmp24(flat(4, 4)) },
        { "cut before the frame",
            Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(markerAt(jpeg, 0xC0))) },
        { "a segment longer than the file", { 0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 1, 2 } },
        { "a length below its own two bytes", { 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01 } },
        { "no marker after the start", { 0xFF, 0xD8, 0x12, 0x34 } },
        { "empty", {} },
    };
    for (const auto &[what, bytes] : cases) {
        write(bytes);
        const datacheck::PhotoHeader header = datacheck::readPhotoHeader(path_);
        EXPECT_FALSE(header.frameFound) << what;
        EXPECT_EQ(header.orientation, 0) << what;
    }
}

TEST_F(HeaderFile, BitmapSizeFromEitherHeader)
{
    write(imagewrite::bmp24(flat(30, 20)));
    EXPECT_EQ(datacheck::readBitmapSize(path_), (std::pair { 30, 20 }));
    // The old 12-byte header, 16-bit sizes.
    Bytes core = { 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0, 0x10, 0x27, 0x20, 0x4E, 1, 0, 24, 0 };
    write(core);
    EXPECT_EQ(datacheck::readBitmapSize(path_), (std::pair { 10000, 20000 }));
    // A top-down bitmap's negative height.
    Bytes topDown = imagewrite::bmp24(flat(30, 20));
    const std::int32_t minus20 = -20;
    std::memcpy(topDown.data() + 22, &minus20, 4);
    write(topDown);
    EXPECT_EQ(datacheck::readBitmapSize(path_), (std::pair { 30, 20 }));
    write(imagewrite::jpeg(flat(8, 8)));
    EXPECT_EQ(datacheck::readBitmapSize(path_), std::nullopt);
}

} // namespace
