#include "formats/scale.h"
#include "formats/scale_kernels.h"
#include "rtl/exceptions.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>

using formats::Raster;
using formats::scaleRaster;
using formats::scaling::Kernels;

namespace {

// Each kernel set of the scaler the processor runs is forced in turn; the
// others are skipped.
std::vector<const Kernels *> kernelSets()
{
    const auto built = formats::scaling::builtKernels();
    return { built.begin(), built.end() };
}

std::string kernelName(const Kernels *set)
{
    return set->name;
}

} // namespace

namespace formats::scaling {

void PrintTo(const Kernels *set, std::ostream *out)
{
    *out << set->name;
}

} // namespace formats::scaling

namespace {

#define USE_KERNELS(set)                                                                                               \
    if (!(set)->runs())                                                                                                \
        GTEST_SKIP() << (set)->name << " does not run on this processor";                                              \
    const formats::scaling::ForcedKernels forced(*(set))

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

class ScaleRaster : public testing::TestWithParam<std::tuple<const Kernels *, ScaleCase>> { };

TEST_P(ScaleRaster, GivesKnownPixels)
{
    const auto &[kernels, row] = GetParam();
    USE_KERNELS(kernels);
    const Raster scaled = scaleRaster(row.source, row.width, row.height);
    EXPECT_EQ(scaled.width, row.width);
    EXPECT_EQ(scaled.height, row.height);
    EXPECT_EQ(scaled.hasAlpha, row.source.hasAlpha);
    EXPECT_EQ(pixelsOf(scaled), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaleRaster,
    testing::Combine(testing::ValuesIn(kernelSets()),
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
            ScaleCase {
                "ThreeToTwoDown", rasterOf(1, 3, { grey(0), grey(90), grey(180) }), 1, 2, { grey(30), grey(150) } },
            // Rounded to nearest: (0 + 0 + 255) / 3 = 85, (0 + 1) / 2 = 0.5 -> 1.
            ScaleCase { "RoundsToNearest", rasterOf(3, 1, { grey(0), grey(0), grey(255) }), 1, 1, { grey(85) } },
            ScaleCase { "HalfRoundsUp", rasterOf(2, 1, { grey(0), grey(1) }), 1, 1, { grey(1) } },
            // The same down, and both ways at once: 509 / 4 = 127.25 -> 127,
            // 510 / 4 = 127.5 -> 128.
            ScaleCase { "RoundsToNearestDown", rasterOf(1, 3, { grey(0), grey(0), grey(255) }), 1, 1, { grey(85) } },
            ScaleCase { "HalfRoundsUpDown", rasterOf(1, 2, { grey(0), grey(1) }), 1, 1, { grey(1) } },
            ScaleCase { "QuarterRoundsDownBothWays", rasterOf(2, 2, { grey(254), grey(255), grey(0), grey(0) }), 1, 1,
                { grey(127) } },
            ScaleCase { "HalfRoundsUpBothWays", rasterOf(2, 2, { grey(255), grey(255), grey(0), grey(0) }), 1, 1,
                { grey(128) } },
            ScaleCase {
                "OnePixelFillsAll", rasterOf(1, 1, { 0xFF123456 }), 3, 2, std::vector<std::uint32_t>(6, 0xFF123456) },
            // Growing samples the nearest source pixel: 2 -> 4 doubles each.
            ScaleCase { "GrowNearest", rasterOf(2, 1, { grey(10), grey(20) }), 4, 1,
                { grey(10), grey(10), grey(20), grey(20) } },
            // Each direction on its own: halve across, double down.
            ScaleCase { "ShrinkAcrossGrowDown", rasterOf(2, 1, { grey(10), grey(30) }), 1, 2, { grey(20), grey(20) } },
            ScaleCase { "GrowAcrossShrinkDown", rasterOf(1, 2, { grey(10), grey(30) }), 2, 1, { grey(20), grey(20) } },
            ScaleCase {
                "SameSize", rasterOf(2, 1, { 0x01020304, 0x05060708 }, true), 2, 1, { 0x01020304, 0x05060708 } },
            ScaleCase { "ZeroWidth", rasterOf(1, 1, { grey(1) }), 0, 5, {} },
            ScaleCase { "ZeroHeight", rasterOf(1, 1, { grey(1) }), 5, 0, {} })),
    [](const auto &info) { return kernelName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name; });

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

// Any fixed noise, alpha included.
Raster noise(int width, int height)
{
    Raster source = rasterOf(width, height, {}, true);
    source.pixels.resize(static_cast<std::size_t>(width) * height);
    std::uint32_t state = 12345;
    for (std::uint32_t &pixel : source.pixels) {
        state = state * 1664525u + 1013904223u;
        pixel = state;
    }
    return source;
}

using SizeCase = std::tuple<const Kernels *, std::array<int, 4>>;

std::string sizeName(const testing::TestParamInfo<SizeCase> &info)
{
    const auto [sourceWidth, sourceHeight, width, height] = std::get<1>(info.param);
    return kernelName(std::get<0>(info.param)) + "_" + std::to_string(sourceWidth) + "x" + std::to_string(sourceHeight)
        + "_to_" + std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

class ScaleRasterReference : public testing::TestWithParam<SizeCase> { };

TEST_P(ScaleRasterReference, AgreesWithDirectAreaAverage)
{
    const auto &[kernels, size] = GetParam();
    USE_KERNELS(kernels);
    const auto [sourceWidth, sourceHeight, width, height] = size;
    const Raster source = noise(sourceWidth, sourceHeight);
    const Raster scaled = scaleRaster(source, width, height);
    ASSERT_EQ(scaled.pixels.size(), static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(scaled.pixel(x, y), referencePixel(source, width, height, x, y)) << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaleRasterReference,
    testing::Combine(testing::ValuesIn(kernelSets()),
        testing::Values(std::array { 37, 23, 10, 7 }, std::array { 64, 48, 63, 47 }, std::array { 100, 3, 1, 1 },
            std::array { 7, 300, 3, 2 }, std::array { 5, 3, 2, 9 }, std::array { 3, 5, 9, 2 },
            std::array { 13, 11, 29, 31 }, std::array { 600, 400, 285, 225 },
            // The photo frame from camera sizes, odd ones too.
            std::array { 1600, 1200, 285, 225 }, std::array { 4000, 3000, 285, 225 },
            std::array { 2001, 1499, 285, 225 },
            // One column or row a target, many of them, and the width kept.
            std::array { 286, 300, 285, 225 }, std::array { 57, 1000, 57, 3 }, std::array { 5, 999, 3, 1 },
            // Over 256 rows into one target row, and shrinking down while
            // growing across.
            std::array { 9, 1300, 4, 2 }, std::array { 30, 900, 70, 4 }, std::array { 3, 1300, 7, 2 },
            // Narrow rows summed two or four at a time.
            std::array { 2, 1000, 1, 3 }, std::array { 6, 700, 5, 3 }, std::array { 1, 1500, 2, 7 },
            // Sums too large for the vector kernels' 32-bit lanes, and a row too
            // wide to keep column sums of.
            std::array { 70000, 3, 7, 2 }, std::array { 1100000, 3, 5, 2 }, std::array { 70000, 2, 3, 5 })),
    sizeName);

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

class ScaleRasterHuge : public testing::TestWithParam<const Kernels *> { };

TEST_P(ScaleRasterHuge, RatiosStayExact)
{
    USE_KERNELS(GetParam());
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

// Bright rows as wide as the 32-bit lanes allow, into one or two columns:
// a channel's column sums over a whole row pass 2^31 and approach 2^32,
// and the rows split between two target rows are summed across in runs of
// thousands of bytes.
TEST_P(ScaleRasterHuge, LaneSumsNearTheirLimitStayExact)
{
    USE_KERNELS(GetParam());
    Raster source = noise(65'000, 301);
    for (std::uint32_t &pixel : source.pixels)
        pixel |= 0xF0F0F0F0u;
    for (const auto &[width, height] : { std::pair { 1, 1 }, std::pair { 2, 3 } }) {
        const Raster scaled = scaleRaster(source, width, height);
        ASSERT_EQ(scaled.pixels.size(), static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(scaled.pixel(x, y), referencePixel(source, width, height, x, y))
                    << width << " x " << height << " at " << x << "," << y;
        }
    }
}

// A ramp with noise on it, so that every target row or column of a long
// shrink has its own average and a row counted twice or lost shows.
Raster rampWithNoise(int width, int height)
{
    Raster source = noise(width, height);
    const std::int64_t length = std::max(width, height);
    for (std::size_t i = 0; i < source.pixels.size(); ++i) {
        const auto ramp = static_cast<std::uint32_t>(static_cast<std::int64_t>(i) * 192 / length);
        source.pixels[i] = (source.pixels[i] & 0x3F3F3F3Fu) + ramp * 0x01010101u;
    }
    return source;
}

// One column or one row of millions of pixels into both frames. The other
// direction grows from the one source column or row, so each target row
// (or column) is one value: the reference at its first pixel.
TEST_P(ScaleRasterHuge, OneColumnOrRowIntoTheFrames)
{
    USE_KERNELS(GetParam());
    constexpr int kLength = 3'000'017;
    const Raster column = rampWithNoise(1, kLength);
    const Raster row = rampWithNoise(kLength, 1);
    for (const auto &[width, height] : { std::pair { 114, 125 }, std::pair { 285, 225 } }) {
        const Raster down = scaleRaster(column, width, height);
        ASSERT_EQ(down.pixels.size(), static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const std::uint32_t expected = referencePixel(column, width, height, 0, y);
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(down.pixel(x, y), expected) << "1 x N at " << x << "," << y;
        }
        const Raster across = scaleRaster(row, width, height);
        ASSERT_EQ(across.pixels.size(), static_cast<std::size_t>(width) * height);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t expected = referencePixel(row, width, height, x, 0);
            for (int y = 0; y < height; ++y)
                ASSERT_EQ(across.pixel(x, y), expected) << "N x 1 at " << x << "," << y;
        }
    }
}

// Rows handed over in strips of uneven size, one after the other in memory
// or not, give the pixels of the whole picture at once.
TEST_P(ScaleRasterHuge, StripsGiveThePixelsOfTheWholePicture)
{
    USE_KERNELS(GetParam());
    for (const int width : { 1, 2, 3, 6, 17 }) {
        const int height = 1999;
        const Raster source = noise(width, height);
        const Raster whole = scaleRaster(source, 5, 7);
        for (const int padding : { 0, 3 }) {
            const std::size_t stride = static_cast<std::size_t>(width) + padding;
            std::vector<std::uint32_t> padded(stride * height);
            for (int y = 0; y < height; ++y)
                std::copy_n(source.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                    padded.begin() + static_cast<std::ptrdiff_t>(y * stride));
            formats::StreamScaler scaler(width, height, true, 5, 7);
            for (int y = 0, strip = 1; y < height; y += strip, strip = strip % 11 + 1)
                scaler.addRows(padded.data() + y * stride, std::min(strip, height - y), stride);
            EXPECT_EQ(pixelsOf(scaler.take()), pixelsOf(whole)) << width << " wide, stride " << stride;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, ScaleRasterHuge, testing::ValuesIn(kernelSets()), [](const auto &info) { return kernelName(info.param); });

// Every set gives the portable set's pixels, bit for bit, on shapes too
// large for the reference: photo sizes, growing one way while shrinking the
// other, the longest thin shapes, a row too wide for column sums.
TEST(ScaleRasterKernels, EverySetGivesThePortablePixels)
{
    const std::array<int, 4> shapes[] = { { 4000, 3000, 285, 225 }, { 1600, 1200, 285, 225 }, { 2001, 1499, 114, 125 },
        { 300, 4000, 1000, 20 }, { 1, 3'000'017, 114, 125 }, { 3'000'017, 1, 285, 225 }, { 1'100'000, 5, 114, 3 } };
    for (const auto &[sourceWidth, sourceHeight, width, height] : shapes) {
        const Raster source = noise(sourceWidth, sourceHeight);
        std::vector<std::uint32_t> portable;
        {
            const formats::scaling::ForcedKernels forced(formats::scaling::portableKernels());
            portable = pixelsOf(scaleRaster(source, width, height));
        }
        ASSERT_EQ(portable.size(), static_cast<std::size_t>(width) * height);
        for (const Kernels *set : kernelSets()) {
            if (!set->runs())
                continue;
            const formats::scaling::ForcedKernels forced(*set);
            EXPECT_EQ(pixelsOf(scaleRaster(source, width, height)), portable)
                << set->name << ": " << sourceWidth << "x" << sourceHeight << " to " << width << "x" << height;
        }
    }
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
