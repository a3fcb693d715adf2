#include "toolkit/formats/scale.h"
#include "toolkit/rtl/exceptions.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>

using formats::Raster;
using formats::scaleRaster;

namespace {

Raster rasterOf(int width, int height, std::vector<std::uint32_t> pixels, bool hasAlpha = false)
{
    Raster raster;
    raster.width = width;
    raster.height = height;
    raster.hasAlpha = hasAlpha;
    raster.pixels.assign(pixels.begin(), pixels.end());
    return raster;
}

std::vector<std::uint32_t> pixelsOf(const Raster &raster)
{
    return { raster.pixels.begin(), raster.pixels.end() };
}

// Opaque grey of level v.
constexpr std::uint32_t grey(std::uint32_t v)
{
    return 0xFF000000u | v << 16 | v << 8 | v;
}

struct ScaleCase {
    const char *name;
    Raster source;
    int width;
    int height;
    std::vector<std::uint32_t> expected;
};

void PrintTo(const ScaleCase &row, std::ostream *out)
{
    *out << row.name;
}

} // namespace

class ScaleRaster : public testing::TestWithParam<ScaleCase> { };

TEST_P(ScaleRaster, GivesKnownPixels)
{
    const ScaleCase &row = GetParam();
    const Raster scaled = scaleRaster(row.source, row.width, row.height);
    EXPECT_EQ(scaled.width, row.width);
    EXPECT_EQ(scaled.height, row.height);
    EXPECT_EQ(scaled.hasAlpha, row.source.hasAlpha);
    EXPECT_EQ(pixelsOf(scaled), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaleRaster,
    testing::Values(
        // 2x2 blocks averaged, each channel on its own (alpha included).
        ScaleCase { "HalveBothWays",
            rasterOf(4, 2,
                { 0x00000000, 0xFFFFFFFF, 0x10203040, 0x10203040, //
                    0xFFFFFFFF, 0x00000000, 0x30405060, 0x50607080 },
                true),
            2, 1, { 0x80808080, 0x28384858 } },
        // 3 -> 2: the middle pixel is split half and half.
        ScaleCase {
            "ThreeToTwoAcross", rasterOf(3, 1, { grey(0), grey(90), grey(180) }), 2, 1, { grey(30), grey(150) } },
        ScaleCase { "ThreeToTwoDown", rasterOf(1, 3, { grey(0), grey(90), grey(180) }), 1, 2, { grey(30), grey(150) } },
        // Rounded to nearest: (0 + 0 + 255) / 3 = 85, (0 + 1) / 2 = 0.5 -> 1.
        ScaleCase { "RoundsToNearest", rasterOf(3, 1, { grey(0), grey(0), grey(255) }), 1, 1, { grey(85) } },
        ScaleCase { "HalfRoundsUp", rasterOf(2, 1, { grey(0), grey(1) }), 1, 1, { grey(1) } },
        // The same down, and both ways at once: 509 / 4 = 127.25 -> 127,
        // 510 / 4 = 127.5 -> 128.
        ScaleCase { "RoundsToNearestDown", rasterOf(1, 3, { grey(0), grey(0), grey(255) }), 1, 1, { grey(85) } },
        ScaleCase { "HalfRoundsUpDown", rasterOf(1, 2, { grey(0), grey(1) }), 1, 1, { grey(1) } },
        ScaleCase { "QuarterRoundsDownBothWays", rasterOf(2, 2, { grey(254), grey(255), grey(0), grey(0) }), 1, 1,
            { grey(127) } },
        ScaleCase {
            "HalfRoundsUpBothWays", rasterOf(2, 2, { grey(255), grey(255), grey(0), grey(0) }), 1, 1, { grey(128) } },
        ScaleCase {
            "OnePixelFillsAll", rasterOf(1, 1, { 0xFF123456 }), 3, 2, std::vector<std::uint32_t>(6, 0xFF123456) },
        // Growing samples the nearest source pixel: 2 -> 4 doubles each.
        ScaleCase {
            "GrowNearest", rasterOf(2, 1, { grey(10), grey(20) }), 4, 1, { grey(10), grey(10), grey(20), grey(20) } },
        // Each direction on its own: halve across, double down.
        ScaleCase { "ShrinkAcrossGrowDown", rasterOf(2, 1, { grey(10), grey(30) }), 1, 2, { grey(20), grey(20) } },
        ScaleCase { "GrowAcrossShrinkDown", rasterOf(1, 2, { grey(10), grey(30) }), 2, 1, { grey(20), grey(20) } },
        ScaleCase { "SameSize", rasterOf(2, 1, { 0x01020304, 0x05060708 }, true), 2, 1, { 0x01020304, 0x05060708 } },
        ScaleCase { "ZeroWidth", rasterOf(1, 1, { grey(1) }), 0, 5, {} },
        ScaleCase { "ZeroHeight", rasterOf(1, 1, { grey(1) }), 5, 0, {} }),
    [](const testing::TestParamInfo<ScaleCase> &info) { return std::string(info.param.name); });

namespace {

// Straightforward reference in exact integers: per axis, source cell i
// spans [i * to, (i + 1) * to) and target cell j spans [j * from, (j + 1) *
// from), and the overlap is the weight when shrinking; growing takes the
// cell under the target's centre. The two axes' weights multiply, and the
// sum is divided rounding halves up.
std::vector<std::pair<int, std::int64_t>> referenceWeights(std::int64_t from, std::int64_t to, std::int64_t target)
{
    std::vector<std::pair<int, std::int64_t>> weights;
    if (to > from) {
        weights.emplace_back(static_cast<int>((2 * target + 1) * from / (2 * to)), 1);
        return weights;
    }
    const std::int64_t begin = target * from, end = (target + 1) * from;
    for (std::int64_t i = begin / to; i < from && i * to < end; ++i)
        weights.emplace_back(static_cast<int>(i), std::min((i + 1) * to, end) - std::max(i * to, begin));
    return weights;
}

std::uint32_t referencePixel(const Raster &source, int width, int height, int x, int y)
{
    std::uint64_t sum[4] = {}, total = 0;
    const auto across = referenceWeights(source.width, width, x);
    for (auto [sy, wy] : referenceWeights(source.height, height, y)) {
        for (auto [sx, wx] : across) {
            const std::uint32_t p = source.pixel(sx, sy);
            const auto w = static_cast<std::uint64_t>(wx * wy);
            for (int c = 0; c < 4; ++c)
                sum[c] += w * (p >> (8 * c) & 0xFF);
            total += w;
        }
    }
    std::uint32_t result = 0;
    for (int c = 0; c < 4; ++c)
        result |= static_cast<std::uint32_t>((sum[c] + total / 2) / total) << (8 * c);
    return result;
}

} // namespace

class ScaleRasterReference : public testing::TestWithParam<std::array<int, 4>> { };

TEST_P(ScaleRasterReference, AgreesWithDirectAreaAverage)
{
    const auto [sourceWidth, sourceHeight, width, height] = GetParam();
    Raster source = rasterOf(sourceWidth, sourceHeight, {}, true);
    std::uint32_t state = 12345;
    for (int i = 0; i < sourceWidth * sourceHeight; ++i) {
        state = state * 1664525u + 1013904223u; // any fixed noise
        source.pixels.push_back(state);
    }
    const Raster scaled = scaleRaster(source, width, height);
    ASSERT_EQ(scaled.pixels.size(), static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(scaled.pixel(x, y), referencePixel(source, width, height, x, y)) << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaleRasterReference,
    testing::Values(std::array { 37, 23, 10, 7 }, std::array { 64, 48, 63, 47 }, std::array { 100, 3, 1, 1 },
        std::array { 7, 300, 3, 2 }, std::array { 5, 3, 2, 9 }, std::array { 3, 5, 9, 2 },
        std::array { 13, 11, 29, 31 }, std::array { 600, 400, 285, 225 },
        // The photo frame from camera sizes, odd ones too.
        std::array { 1600, 1200, 285, 225 }, std::array { 4000, 3000, 285, 225 }, std::array { 2001, 1499, 285, 225 },
        // One column or row a target, many of them, and the width kept.
        std::array { 286, 300, 285, 225 }, std::array { 57, 1000, 57, 3 }, std::array { 5, 999, 3, 1 },
        // Over 256 rows into one target row, and shrinking down while
        // growing across.
        std::array { 9, 1300, 4, 2 }, std::array { 30, 900, 70, 4 }, std::array { 3, 1300, 7, 2 }));

TEST(ScaleRasterLimits, EmptySourceGivesEmptyPicture)
{
    const Raster scaled = scaleRaster(Raster {}, 10, 10);
    EXPECT_TRUE(scaled.empty());
    EXPECT_TRUE(scaled.pixels.empty());
}

TEST(ScaleRasterLimits, OddShrinkOfPhotoKeepsFlatAreasExactAndOpaque)
{
    // Uneven ratios both ways over a picture with two flat halves: every
    // output pixel is opaque, the halves keep their colour exactly, and the
    // one column straddling the edge lies between them.
    Raster source = rasterOf(4000, 3000, {});
    source.pixels.resize(4000 * 3000);
    for (int y = 0; y < 3000; ++y)
        std::fill_n(source.pixels.begin() + y * 4000, 4000, 0xFF204060u);
    for (int y = 0; y < 3000; ++y)
        std::fill_n(source.pixels.begin() + y * 4000 + 2000, 2000, 0xFFE0C0A0u);
    const Raster scaled = scaleRaster(source, 285, 225);
    ASSERT_EQ(scaled.pixels.size(), 285u * 225u);
    for (int y = 0; y < 225; ++y) {
        EXPECT_EQ(scaled.pixel(0, y), 0xFF204060u);
        EXPECT_EQ(scaled.pixel(141, y), 0xFF204060u);
        EXPECT_EQ(scaled.pixel(143, y), 0xFFE0C0A0u);
        EXPECT_EQ(scaled.pixel(284, y), 0xFFE0C0A0u);
        // 2000 * 285 / 4000 = 142.5: output 142 is half of each.
        EXPECT_EQ(scaled.pixel(142, y), 0xFF808080u);
    }
    EXPECT_TRUE(
        std::all_of(scaled.pixels.begin(), scaled.pixels.end(), [](std::uint32_t p) { return p >> 24 == 0xFF; }));
}

TEST(ScaleRasterLimits, HugeRatiosStayExact)
{
    // 17 million white rows into one: more than 32-bit sums of bytes hold.
    Raster tall = rasterOf(1, 17'000'000, {});
    tall.pixels.assign(17'000'000, 0xFFFFFFFFu);
    tall.pixels[0] = 0xFF000000u; // one black row among them changes nothing after rounding
    EXPECT_EQ(pixelsOf(scaleRaster(tall, 1, 1)), std::vector<std::uint32_t> { 0xFFFFFFFFu });

    const Raster grown = scaleRaster(rasterOf(1, 1, { 0xFF102030 }), 5000, 3000);
    EXPECT_EQ(grown.pixels.size(), 5000u * 3000u);
    EXPECT_TRUE(
        std::all_of(grown.pixels.begin(), grown.pixels.end(), [](std::uint32_t p) { return p == 0xFF102030u; }));
}

TEST(ScaleRasterLimits, RefusesTargetTooLargeToHold)
{
    try {
        scaleRaster(rasterOf(1, 1, { grey(0) }), 100000, 100000);
        FAIL() << "no failure";
    } catch (const vcl::EOSError &e) {
        EXPECT_EQ(e.Message(), vcl::EOSError::outOfMemory().Message());
    }
}
