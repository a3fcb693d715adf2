// The bitmap layouts written for the coats of arms, read back by the
// brochure's own bitmap reader: every pixel must survive each layout.

#include "formats/bmp_reader.h"
#include "formats/raster.h"
#include "rtl/exceptions.h"
#include "tools/demodata/bitmap_variants.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

using demodata::BitmapVariant;

// Builds a picture by asking `color` for each pixel, row by row from y = 0. It takes a plain
// function pointer, so the lambdas passed in cannot capture anything. The top byte is set to 0xFF
// whatever the function returns.
formats::Raster raster(int width, int height, std::uint32_t (*color)(int x, int y))
{
    formats::Raster r;
    r.width = width;
    r.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            r.pixels.push_back(0xFF000000u | color(x, y));
    return r;
}

struct Picture {
    const char *name;
    formats::Raster image;
};

// Shapes that stress the row encodings: odd widths (4-bit nibbles, row
// padding), runs longer than one RLE count, literals of one, two and
// three pixels between runs, a lone pixel.
std::vector<Picture> pictures()
{
    // Every picture is written in every layout, the 4-bit one included, so none may use more than
    // 16 colours. An RLE8 count is one byte, so the run of 520 needs at least three: 255 + 255 +
    // 10.
    return {
        { "one pixel", raster(1, 1, [](int, int) { return 0x123456u; }) },
        { "odd width stripes", raster(7, 3, [](int x, int y) { return (x + y) % 3 ? 0xFF0000u : 0x0000FFu; }) },
        { "runs past 255", raster(600, 2, [](int x, int) { return x < 520 ? 0x00FF00u : 0xFFFFFFu; }) },
        { "literals between runs",
            raster(23, 4,
                [](int x, int y) {
                    // Starting one place further in each row moves the runs and literals against
                    // the row's edges. The highest index, 9, gives 0xFCFCFC, so the product stays
                    // within 24 bits.
                    static const int pattern[]
                        = { 0, 0, 1, 2, 3, 3, 3, 4, 5, 5, 6, 7, 8, 9, 9, 9, 9, 1, 2, 1, 2, 7, 7 };
                    return static_cast<std::uint32_t>(pattern[(x + y) % 23] * 0x1C1C1C);
                }) },
        { "all literals",
            raster(16, 5, [](int x, int y) { return static_cast<std::uint32_t>(((x + y) % 16) * 0x101010); }) },
    };
}

class BitmapVariantTest : public testing::TestWithParam<BitmapVariant> { };

TEST_P(BitmapVariantTest, ReadsBackPixelForPixel)
{
    for (const Picture &picture : pictures()) {
        SCOPED_TRACE(picture.name);
        const std::vector<std::uint8_t> file = demodata::writeBitmap(picture.image, GetParam());
        formats::Raster back;
        try {
            // An exception from the reader is turned into a failure that names its message and the
            // picture.
            back = formats::readBitmap(file);
        } catch (const vcl::Exception &e) {
            FAIL() << "bitmap reader refused it: " << e.Message();
        }
        // The sizes are settled before the pixels are compared one by one.
        ASSERT_EQ(back.width, picture.image.width);
        ASSERT_EQ(back.height, picture.image.height);
        // Only the low 24 bits are compared, so the top byte may differ without failing.
        for (std::size_t i = 0; i < back.pixels.size(); ++i)
            ASSERT_EQ(back.pixels[i] & 0xFFFFFF, picture.image.pixels[i] & 0xFFFFFF) << "pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BitmapVariantTest,
    testing::Values(BitmapVariant::Rgb24BottomUp, BitmapVariant::Rgb24TopDown, BitmapVariant::Palette8,
        BitmapVariant::Rle8, BitmapVariant::Palette4),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so spaces and
        // hyphens are taken out.
        std::string name = demodata::bitmapVariantName(info.param);
        std::erase_if(name, [](char c) { return c == ' ' || c == '-'; });
        return name;
    });

TEST(BitmapVariants, PaletteLayoutsRefuseMoreColoursThanTheTableHolds)
{
    // Seventeen different greys, one more than a 4-bit index can address, yet well within an 8-bit
    // table.
    const formats::Raster seventeen
        = raster(17, 1, [](int x, int) { return static_cast<std::uint32_t>(x * 0x0F0F0F); });
    EXPECT_THROW(demodata::writeBitmap(seventeen, BitmapVariant::Palette4), std::invalid_argument);
    EXPECT_NO_THROW(demodata::writeBitmap(seventeen, BitmapVariant::Palette8));
    // 257 different colours, 0 to 256, one more than an 8-bit table holds.
    const formats::Raster many = raster(257, 1, [](int x, int) { return static_cast<std::uint32_t>(x); });
    EXPECT_THROW(demodata::writeBitmap(many, BitmapVariant::Rle8), std::invalid_argument);
}

} // namespace
