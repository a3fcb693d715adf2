// The asset library's lookup and the files it embeds: sizes, formats and
// that the generator makes the same bytes every time.

#include "formats/icon_reader.h"
#include "tests/assets/picture_helpers.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

using assets::Asset;

namespace {

// The loops below run over rows of this type; the extension also chooses the decoder and completes
// the name of the generated file.
struct Expected {
    Asset asset;
    const char *name;
    const char *extension;
    std::size_t fileSize; // 0: not fixed (the JPEG)
    int width;
    int height;
};

// The fixed bitmap sizes are 54 header bytes plus rows of three bytes a pixel, padded to a
// multiple of four. TownMarker: 21 * 3 = 63, padded to 64, times 20 rows, plus 54, gives 1334.
const Expected kAssets[] = {
    { Asset::GradientBackground, "GradientBackground", "bmp", 893'814, 760, 392 },
    { Asset::RingEllipse, "RingEllipse", "bmp", 125'478, 357, 117 },
    { Asset::MoscowDisc, "MoscowDisc", "bmp", 6'174, 45, 45 },
    { Asset::MoscowDiscLit, "MoscowDiscLit", "bmp", 6'174, 45, 45 },
    { Asset::TownMarker, "TownMarker", "bmp", 1'334, 21, 20 },
    { Asset::RegionMap, "RegionMap", "jpg", 0, 410, 418 },
    { Asset::AppIcon, "AppIcon", "ico", 766, 32, 32 },
};

// Reads a little-endian number at any alignment. The index is not checked here, so callers first
// make sure that at + 3 lies inside the span.
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at)
{
    // The top byte is widened to unsigned before its shift, since as a plain int a value of 0x80
    // or more would reach the sign bit. Bytes 76 A3 0D 00 give 893814.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

} // namespace

TEST(AssetLookup, EveryNameFindsItsAsset)
{
    for (const Expected &e : kAssets) {
        SCOPED_TRACE(e.name);
        ASSERT_EQ(assets::assetByName(e.name), e.asset);
        const assets::AssetFile file = assets::assetFile(e.asset);
        EXPECT_EQ(file.name, e.name);
        EXPECT_EQ(file.extension, e.extension);
    }
}

TEST(AssetLookup, OnlyExactNamesAreFound)
{
    // Near misses of different kinds: empty, wrong case, an added extension, a prefix, a trailing
    // space and a name outside the table.
    for (const char *name : { "", "gradientbackground", "RegionMap.jpg", "Ring", "AppIcon ", "MAINICON" })
        EXPECT_EQ(assets::assetByName(name), std::nullopt) << '"' << name << '"';
}

TEST(AssetFiles, SizesAndPictureDimensions)
{
    for (const Expected &e : kAssets) {
        SCOPED_TRACE(e.name);
        const auto bytes = assets::assetFile(e.asset).bytes;
        if (e.fileSize != 0) {
            EXPECT_EQ(bytes.size(), e.fileSize);
        }
        formats::Raster picture;
        // The string_view makes this a comparison of text; two plain char pointers would be
        // compared by address.
        if (std::string_view(e.extension) == "bmp")
            picture = formats::readBitmap(bytes);
        else if (std::string_view(e.extension) == "jpg")
            picture = formats::decodeJpeg(bytes);
        else
            picture = formats::readIcon(bytes);
        EXPECT_EQ(picture.width, e.width);
        EXPECT_EQ(picture.height, e.height);
    }
    // A detailed map at a sensible quality: not a blank picture, not bloated.
    const std::size_t mapBytes = assets::assetFile(Asset::RegionMap).bytes.size();
    // The table leaves the JPEG's size open, so these bounds take the place of an exact figure.
    EXPECT_GT(mapBytes, 25'000u);
    EXPECT_LT(mapBytes, 60'000u);
}

TEST(AssetFiles, BitmapsAreClassicUncompressed24BitFiles)
{
    for (const Expected &e : kAssets) {
        if (std::string_view(e.extension) != "bmp")
            continue;
        SCOPED_TRACE(e.name);
        const auto b = assets::assetFile(e.asset).bytes;
        // Guards the fixed offsets below: 54 is the 14-byte file header plus the 40-byte info
        // header, and the last read ends at byte 33.
        ASSERT_GE(b.size(), 54u);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(le32(b, 2), b.size());
        EXPECT_EQ(le32(b, 10), 54u); // pixels right after the headers: no colour table
        EXPECT_EQ(le32(b, 14), 40u);
        EXPECT_EQ(int(le32(b, 18)), e.width);
        EXPECT_EQ(int(le32(b, 22)), e.height); // positive: bottom row first
        EXPECT_EQ(le16(b, 28), 24);
        // Compression 0 means plain, uncompressed rows.
        EXPECT_EQ(le32(b, 30), 0u);
    }
}

TEST(AssetFiles, RegionMapIsProgressiveJfifWithHalvedChroma)
{
    const auto b = assets::assetFile(Asset::RegionMap).bytes;
    const formats::JpegHeader header = formats::readJpegHeader(b);
    EXPECT_EQ(header.width, 410);
    EXPECT_EQ(header.height, 418);
    EXPECT_EQ(header.components, 3);
    EXPECT_TRUE(header.progressive);

    // JFIF right after the start marker, then the progressive frame header
    // with luma sampled 2x2 and both chroma components 1x1.
    ASSERT_GT(b.size(), 20u);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xD8);
    EXPECT_EQ(b[2], 0xFF);
    EXPECT_EQ(b[3], 0xE0);
    // The explicit length 5 keeps the closing zero byte, which a plain string literal conversion
    // would cut off.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&b[6]), 5), std::string("JFIF\0", 5));
    // Starts behind the two-byte start marker and hops from segment to segment until the frame
    // header turns up.
    std::size_t at = 2;
    bool sawFrame = false;
    // Running out of bytes or losing the 0xFF marker prefix ends the walk with sawFrame still
    // false, which fails the test afterwards.
    while (at + 4 <= b.size() && b[at] == 0xFF) {
        const int marker = b[at + 1];
        const std::size_t length = std::size_t(b[at + 2]) << 8 | b[at + 3];
        if (marker == 0xC2) {
            sawFrame = true;
            // Marker, length, precision, height and width take nine bytes, so the component count
            // is at + 9. Three-byte entries follow, with the sampling factors in their second
            // byte: at + 11, at + 14 and at + 17.
            ASSERT_EQ(b[at + 9], 3);
            EXPECT_EQ(b[at + 11], 0x22);
            EXPECT_EQ(b[at + 14], 0x11);
            EXPECT_EQ(b[at + 17], 0x11);
            break;
        }
        EXPECT_NE(marker, 0xC0) << "baseline frame";
        // The length counts its own two bytes but not the marker's, hence the extra 2: a length of
        // 16 at offset 2 leads to offset 20.
        at += 2 + length;
    }
    EXPECT_TRUE(sawFrame);
}

TEST(AssetFiles, AppIconIsOne16ColourImageWithMask)
{
    const auto b = assets::assetFile(Asset::AppIcon).bytes;
    ASSERT_EQ(b.size(), 766u);
    EXPECT_EQ(le16(b, 0), 0);
    EXPECT_EQ(le16(b, 2), 1); // icon
    EXPECT_EQ(le16(b, 4), 1); // one image
    EXPECT_EQ(b[6], 32);
    EXPECT_EQ(b[7], 32);
    EXPECT_EQ(b[8], 16);
    EXPECT_EQ(le16(b, 12), 4);
    // 40 header bytes, 64 of palette, 32 rows of 16 bytes of colour and 32 rows of 4 bytes of mask
    // make 744.
    EXPECT_EQ(le32(b, 14), 744u);
    // The image starts after the 6-byte directory header and its one 16-byte entry.
    EXPECT_EQ(le32(b, 18), 22u);
    EXPECT_EQ(le32(b, 22), 40u);
    EXPECT_EQ(le32(b, 30), 64u); // colour rows and mask rows
    EXPECT_EQ(le16(b, 36), 4);

    // The standard 16-colour palette, stored blue, green, red, zero.
    const std::uint32_t standard[16] = { 0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF };
    // The palette starts at 22 + 40 = 62. Read as little-endian, blue, green, red, zero becomes
    // 0x00RRGGBB, the notation of the table above.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(le32(b, 62 + 4 * i), standard[i]) << "palette entry " << i;

    const std::vector<formats::Raster> images = formats::readIconImages(b);
    // Must stop the test on failure, because images[0] is read next.
    ASSERT_EQ(images.size(), 1u);
    const formats::Raster &icon = images[0];
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    auto alpha = [&](int x, int y) { return icon.pixel(x, y) >> 24; };
    for (auto [x, y] : { std::pair { 0, 0 }, { 31, 0 }, { 0, 31 }, { 31, 31 } })
        EXPECT_EQ(alpha(x, y), 0u) << x << "," << y;
    // Counts fully opaque pixels out of 32 * 32 = 1024.
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            opaque += alpha(x, y) == 255;
    EXPECT_GT(opaque, 500); // a cluster of buildings, not a speck
    EXPECT_LT(opaque, 1000);
    // The yellow patch at the bottom middle and a blue window on the left tower.
    EXPECT_EQ(icon.pixel(14, 30) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(icon.pixel(3, 11) & 0xFFFFFF, 0x0000FFu);
}

TEST(AssetGenerator, MakesTheSameBytesEveryTime)
{
    // A writable array, since mkdtemp replaces the X characters in place; afterwards it holds the
    // real directory name.
    char pattern[] = "/tmp/orvento-assetgen-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    // The offscreen platform lets the generator run without a display. Its error output is
    // discarded, so a failure shows only in the exit status.
    const std::string command
        = std::string("QT_QPA_PLATFORM=offscreen '") + ORVENTO_ASSETGEN + "' '" + dir.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const Expected &e : kAssets) {
        SCOPED_TRACE(e.name);
        // A file that was not written reads as an empty vector and fails the comparison below.
        std::ifstream in(dir / (std::string(e.name) + "." + e.extension), std::ios::binary);
        const std::vector<std::uint8_t> again((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto embedded = assets::assetFile(e.asset).bytes;
        // The four-iterator form also compares lengths, so a truncated or longer file fails too.
        // The JPEG, whose size the table leaves open, is held to identical bytes here.
        EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(), again.begin(), again.end()));
    }
    std::filesystem::remove_all(dir);
}
