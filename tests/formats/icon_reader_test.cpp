#include "formats/icon_reader.h"
#include "rtl/exceptions.h"
#include "tools/imagewrite/image_writer.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

using imagewrite::put16;
using imagewrite::put32;

// One image of an icon, described top row first; the builder stores it the
// way icon files do (bottom row first, XOR image then AND mask).
struct IconImage {
    int width = 2;
    int height = 2;
    int bitCount = 4;
    std::vector<std::uint32_t> palette; // 0xRRGGBB
    std::vector<std::uint32_t> values; // palette indices, or 0xAARRGGBB for 24/32 bits
    std::vector<int> mask; // 1 = transparent; empty = all 0
    bool withMask = true;
    std::uint32_t colorsUsed = 0;
    std::int32_t storedHeight = 0; // 0: twice the height
    std::uint32_t headerSize = 40;
    std::uint16_t planes = 1;
    std::uint32_t compression = 0;
    bool png = false;

    Bytes bytes() const
    {
        Bytes b;
        if (png) {
            b = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R' };
            return b;
        }
        put32(b, headerSize);
        put32(b, static_cast<std::uint32_t>(width));
        put32(b, static_cast<std::uint32_t>(storedHeight != 0 ? storedHeight : 2 * height));
        put16(b, planes);
        put16(b, static_cast<std::uint32_t>(bitCount));
        put32(b, compression);
        for (int i = 0; i < 3; ++i)
            put32(b, 0);
        put32(b, colorsUsed);
        put32(b, 0);
        b.resize(std::max<std::size_t>(b.size(), headerSize), 0);
        for (std::uint32_t c : palette) {
            b.push_back(static_cast<std::uint8_t>(c));
            b.push_back(static_cast<std::uint8_t>(c >> 8));
            b.push_back(static_cast<std::uint8_t>(c >> 16));
            b.push_back(0);
        }
        packRows(b, bitCount, [&](int x, int y) { return values[static_cast<std::size_t>(y * width + x)]; });
        if (withMask)
            packRows(b, 1,
                [&](int x, int y) { return mask.empty() ? 0u : std::uint32_t(mask[std::size_t(y * width + x)]); });
        return b;
    }

    void packRows(Bytes &b, int bits, const std::function<std::uint32_t(int, int)> &value) const
    {
        for (int y = height - 1; y >= 0; --y) {
            Bytes rowBytes;
            std::uint32_t acc = 0;
            int used = 0;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t v = value(x, y);
                if (bits >= 16) {
                    for (int i = 0; i < bits / 8; ++i)
                        rowBytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
                    continue;
                }
                acc = (acc << bits) | v;
                used += bits;
                if (used == 8) {
                    rowBytes.push_back(static_cast<std::uint8_t>(acc));
                    acc = 0;
                    used = 0;
                }
            }
            if (used > 0)
                rowBytes.push_back(static_cast<std::uint8_t>(acc << (8 - used)));
            while (rowBytes.size() % 4 != 0)
                rowBytes.push_back(0);
            b.insert(b.end(), rowBytes.begin(), rowBytes.end());
        }
    }
};

struct IconFile {
    std::uint16_t reserved = 0;
    std::uint16_t type = 1;
    std::vector<IconImage> images;

    Bytes bytes() const
    {
        Bytes b;
        put16(b, reserved);
        put16(b, type);
        put16(b, static_cast<std::uint32_t>(images.size()));
        std::vector<Bytes> data;
        std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
        for (const IconImage &image : images) {
            data.push_back(image.bytes());
            // The directory's size fields are often zero in real files; the
            // reader takes sizes from the image headers.
            b.push_back(0);
            b.push_back(0);
            b.push_back(0);
            b.push_back(0);
            put16(b, 1);
            put16(b, 0);
            put32(b, static_cast<std::uint32_t>(data.back().size()));
            put32(b, offset);
            offset += static_cast<std::uint32_t>(data.back().size());
        }
        for (const Bytes &d : data)
            b.insert(b.end(), d.begin(), d.end());
        return b;
    }
};

constexpr std::uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;
constexpr std::uint32_t kClear = 0x00000000;

constexpr std::uint32_t opaque(std::uint32_t rgb)
{
    return 0xFF000000u | rgb;
}

IconImage paletted(int bits, int w, int h, std::vector<std::uint32_t> palette, std::vector<std::uint32_t> indices,
    std::vector<int> mask = {})
{
    IconImage i;
    i.bitCount = bits;
    i.width = w;
    i.height = h;
    i.palette = std::move(palette);
    i.palette.resize(std::size_t { 1 } << bits, 0);
    i.values = std::move(indices);
    i.mask = std::move(mask);
    return i;
}

IconImage direct(int bits, int w, int h, std::vector<std::uint32_t> colours, std::vector<int> mask = {})
{
    IconImage i;
    i.bitCount = bits;
    i.width = w;
    i.height = h;
    i.values = std::move(colours);
    i.mask = std::move(mask);
    return i;
}

IconFile single(IconImage image)
{
    IconFile f;
    f.images.push_back(std::move(image));
    return f;
}

struct DecodeCase {
    const char *name;
    IconImage image;
    std::vector<std::uint32_t> pixels; // top row first, straight alpha
};

std::vector<DecodeCase> decodeCases()
{
    std::vector<DecodeCase> cases;
    cases.push_back({ "pal4_with_mask", paletted(4, 2, 2, { R, G, B }, { 0, 1, 2, 1 }, { 0, 1, 0, 0 }),
        { opaque(R), kClear, opaque(B), opaque(G) } });
    cases.push_back(
        { "pal1_padded", paletted(1, 3, 2, { 0x000000, 0xFFFFFF }, { 1, 0, 1, 0, 1, 0 }, { 0, 0, 1, 1, 0, 0 }),
            { opaque(0xFFFFFF), opaque(0), kClear, kClear, opaque(0xFFFFFF), opaque(0) } });
    {
        // An index past a short palette shows black.
        IconImage i = paletted(8, 3, 1, { R, G }, { 1, 0, 7 });
        i.palette.resize(2);
        i.colorsUsed = 2;
        cases.push_back({ "pal8_short_palette", i, { opaque(G), opaque(R), opaque(0) } });
    }
    cases.push_back(
        { "rgb24_with_mask", direct(24, 2, 1, { 0x123456, 0xABCDEF }, { 1, 0 }), { kClear, opaque(0xABCDEF) } });
    // 32-bit images use their own alpha; the mask is not applied on top.
    cases.push_back(
        { "rgb32_alpha_channel", direct(32, 2, 1, { 0x80FF0000, 0xFF00FF00 }, { 1, 1 }), { 0x80FF0000, 0xFF00FF00 } });
    // With every alpha byte zero the image predates alpha: the mask decides.
    cases.push_back({ "rgb32_zero_alpha_uses_mask", direct(32, 2, 1, { 0x00FF0000, 0x0000FF00 }, { 0, 1 }),
        { opaque(R), kClear } });
    {
        IconImage i = direct(32, 1, 2, { 0x400000FF, 0xFF000000 });
        i.withMask = false;
        cases.push_back({ "rgb32_without_mask", i, { 0x400000FF, 0xFF000000 } });
    }
    return cases;
}

class IconDecode : public testing::TestWithParam<DecodeCase> { };

TEST_P(IconDecode, AppliesTheMaskAsAlpha)
{
    const DecodeCase &c = GetParam();
    const formats::Raster r = formats::readIcon(single(c.image).bytes());
    ASSERT_EQ(r.width, c.image.width);
    ASSERT_EQ(r.height, c.image.height);
    EXPECT_TRUE(r.hasAlpha);
    ASSERT_EQ(r.pixels.size(), c.pixels.size());
    for (std::size_t i = 0; i < c.pixels.size(); ++i)
        EXPECT_EQ(r.pixels[i], c.pixels[i]) << "pixel " << i << std::hex << " got " << r.pixels[i];
}

INSTANTIATE_TEST_SUITE_P(Variants, IconDecode, testing::ValuesIn(decodeCases()),
    [](const testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

// A solid image of one palette colour, to tell the images of a file apart.
IconImage solid(int size, int bits, std::uint32_t colour)
{
    return paletted(bits, size, size, { colour }, std::vector<std::uint32_t>(std::size_t(size * size), 0));
}

TEST(IconReader, ReadsEveryImageInFileOrder)
{
    IconFile f;
    f.images = { solid(16, 8, R), solid(32, 4, G), direct(24, 1, 1, { B }) };
    const auto images = formats::readIconImages(f.bytes());
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].width, 16);
    EXPECT_EQ(images[0].pixel(0, 0), opaque(R));
    EXPECT_EQ(images[1].width, 32);
    EXPECT_EQ(images[1].pixel(31, 31), opaque(G));
    EXPECT_EQ(images[2].pixel(0, 0), opaque(B));
}

TEST(IconReader, ShowsTheLargestThenMostColourfulImage)
{
    struct Case {
        std::vector<IconImage> images;
        std::uint32_t shown;
    };
    const std::vector<Case> cases = {
        { { solid(16, 8, R), solid(32, 4, G), solid(32, 8, B), solid(16, 1, R) }, opaque(B) },
        { { solid(32, 8, R), solid(16, 8, G) }, opaque(R) },
        { { solid(16, 4, R), solid(16, 1, G), solid(16, 8, B) }, opaque(B) },
        { { solid(16, 4, R), solid(16, 4, G) }, opaque(R) }, // a tie keeps the first
    };
    for (const Case &c : cases) {
        IconFile f;
        f.images = c.images;
        EXPECT_EQ(formats::readIcon(f.bytes()).pixel(0, 0), c.shown);
    }
}

// We have no PNG decoder: PNG entries are refused when asked for every image,
// and passed over when one image is to be shown.
TEST(IconReader, PngEntries)
{
    IconImage png;
    png.png = true;
    IconFile mixed;
    mixed.images = { png, solid(16, 4, G) };
    EXPECT_EQ(formats::readIcon(mixed.bytes()).pixel(0, 0), opaque(G));
    EXPECT_THROW(formats::readIconImages(mixed.bytes()), vcl::EInvalidGraphic);
    EXPECT_THROW(formats::readIcon(single(png).bytes()), vcl::EInvalidGraphic);
}

std::string outcome(const Bytes &bytes, bool all)
{
    try {
        if (all)
            formats::readIconImages(bytes);
        else
            formats::readIcon(bytes);
        return "ok";
    } catch (const vcl::EInvalidGraphic &e) {
        return e.Message();
    }
}

struct FailureCase {
    const char *name;
    std::function<Bytes()> make;
};

Bytes editedImage(std::function<void(IconImage &)> edit)
{
    IconImage i = paletted(4, 2, 2, { R, G }, { 0, 1, 1, 0 });
    edit(i);
    return single(i).bytes();
}

Bytes cutAt(std::size_t size)
{
    Bytes b = editedImage([](IconImage &) {});
    b.resize(size);
    return b;
}

Bytes patched(std::size_t at, std::uint32_t value)
{
    Bytes b = editedImage([](IconImage &) {});
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return b;
}

// The single image of the fixture cut to `keep` bytes, its entry saying so.
Bytes cutImage(std::size_t keep)
{
    Bytes b = editedImage([](IconImage &) {});
    b.resize(6 + 16 + keep);
    for (int i = 0; i < 4; ++i)
        b[6 + 8 + i] = static_cast<std::uint8_t>(keep >> (8 * i));
    return b;
}

class IconFailure : public testing::TestWithParam<FailureCase> { };

TEST_P(IconFailure, IsAnInvalidIcon)
{
    const Bytes bytes = GetParam().make();
    EXPECT_EQ(outcome(bytes, false), "Icon image is not valid");
    EXPECT_EQ(outcome(bytes, true), "Icon image is not valid");
}

INSTANTIATE_TEST_SUITE_P(Rows, IconFailure,
    testing::ValuesIn(std::vector<FailureCase> {
        { "empty", [] { return Bytes {}; } },
        { "bitmap_file",
            [] {
                return Bytes { 'B', 'M', 0, 0, 0, 0, 0, 0 };
            } },
        { "reserved_not_zero",
            [] {
                IconFile f = single(solid(2, 4, R));
                f.reserved = 1;
                return f.bytes();
            } },
        { "cursor_type",
            [] {
                IconFile f = single(solid(2, 4, R));
                f.type = 2;
                return f.bytes();
            } },
        { "no_images", [] { return IconFile {}.bytes(); } },
        { "directory_cut", [] { return cutAt(12); } },
        { "image_offset_past_end", [] { return patched(6 + 12, 100000); } },
        { "image_length_past_end", [] { return patched(6 + 8, 0xFFFFFFFF); } },
        { "image_header_cut", [] { return patched(6 + 8, 20); } },
        { "header_size_12", [] { return editedImage([](IconImage &i) { i.headerSize = 12; }); } },
        { "odd_stored_height", [] { return editedImage([](IconImage &i) { i.storedHeight = 3; }); } },
        { "negative_height", [] { return editedImage([](IconImage &i) { i.storedHeight = -4; }); } },
        { "zero_width",
            [] {
                return editedImage([](IconImage &i) {
                    i.width = 0;
                    i.values.clear();
                });
            } },
        { "two_planes", [] { return editedImage([](IconImage &i) { i.planes = 2; }); } },
        { "compressed", [] { return editedImage([](IconImage &i) { i.compression = 1; }); } },
        { "bit_count_16",
            [] {
                return editedImage([](IconImage &i) {
                    i.bitCount = 16;
                    i.palette.clear();
                });
            } },
        { "too_many_colours", [] { return editedImage([](IconImage &i) { i.colorsUsed = 17; }); } },
        { "pixels_cut", [] { return cutImage(40 + 64 + 4); } },
        { "mask_missing", [] { return editedImage([](IconImage &i) { i.withMask = false; }); } },
        { "huge_size_tiny_entry", [] { return patched(6 + 16 + 4, 0x7FFFFFFF); } },
    }),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// The last image cut at every length, with its directory entry saying so:
// the image's own checks must catch every cut.
TEST(IconReader, EveryCutOfAnImageFailsCleanly)
{
    IconFile f;
    f.images = { solid(3, 4, R), direct(32, 2, 2, { 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004 }) };
    const Bytes file = f.bytes();
    ASSERT_EQ(outcome(file, true), "ok");
    const std::size_t lengthField = 6 + 16 + 8;
    const std::size_t start = file.size() - f.images[1].bytes().size();
    int loaded = 0;
    for (std::size_t n = 0; n < file.size() - start; ++n) {
        Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(start + n));
        for (int i = 0; i < 4; ++i)
            cut[lengthField + i] = static_cast<std::uint8_t>(n >> (8 * i));
        const std::string got = outcome(cut, true);
        if (got == "ok")
            ++loaded;
        else
            EXPECT_EQ(got, "Icon image is not valid") << n;
    }
    // Only a 32-bit image's mask may be missing (or cut, which is the same):
    // its 2 rows of 4 bytes, from none to all but the last byte.
    EXPECT_EQ(loaded, 8);
}

} // namespace
