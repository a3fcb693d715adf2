#include "formats/jpeg_reader.h"
#include "formats/scale.h"
#include "tests/formats/jpeg_fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using formats::Raster;
using namespace jpegtest;

namespace {

// width x height samples of `components` channels: sample(x, y, channel,
// grain) for each, grain a fresh pseudo-random number from `seed`.
template <typename Sample>
std::vector<std::uint8_t> samplesOf(int width, int height, int components, std::uint32_t seed, Sample sample)
{
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * height * components);
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const std::size_t pixel = i / components;
        samples[i] = static_cast<std::uint8_t>(sample(
            static_cast<int>(pixel % width), static_cast<int>(pixel / width), static_cast<int>(i % components), state));
    }
    return samples;
}

// Samples with detail everywhere, so a row or column taken from the wrong
// place changes the result.
std::vector<std::uint8_t> busySamples(int width, int height, int components)
{
    return samplesOf(width, height, components, 2463534242u,
        [](int x, int y, int c, std::uint32_t grain) { return (x * 5 + y * 3 + c * 80) / 2 + (grain & 31); });
}

// A photo's mix: smooth shading, fine grain and hard edges (squares of 37
// pixels a side in two tones).
std::vector<std::uint8_t> photoSamples(int width, int height, int components)
{
    return samplesOf(width, height, components, 88172645u, [=](int x, int y, int c, std::uint32_t grain) {
        const int square = (x / 37 + y / 37) % 2 == 0 ? 50 : 0;
        return 30 + square + (x * 70 / width + y * 50 / height) + c * 20 + static_cast<int>(grain & 15);
    });
}

struct ScaledCase {
    const char *name;
    std::function<std::vector<std::uint8_t>()> file;
    int width;
    int height;
    // Shrunk to a quarter or less both ways, colour subsampled: the chroma is
    // repeated, not interpolated; shrunk eightfold or more, the decoder
    // shrinks the picture first. The pixels may then part from the full
    // decode's by this much (0: they must not).
    int tolerance = 0;
};

void PrintTo(const ScaledCase &row, std::ostream *out)
{
    *out << row.name;
}

std::vector<std::uint8_t> encoded(
    int width, int height, J_COLOR_SPACE input, bool progressive = false, bool adobeMarker = true)
{
    EncodeOptions options;
    options.input = input;
    options.progressive = progressive;
    options.adobeMarker = adobeMarker;
    const int components = input == JCS_GRAYSCALE ? 1 : input == JCS_CMYK ? 4 : 3;
    return encodeJpeg(width, height, busySamples(width, height, components), options);
}

std::vector<std::uint8_t> photo(int width, int height, J_COLOR_SPACE input, bool progressive = false)
{
    EncodeOptions options;
    options.input = input;
    options.progressive = progressive;
    options.quality = 85;
    return encodeJpeg(width, height, photoSamples(width, height, input == JCS_GRAYSCALE ? 1 : 3), options);
}

} // namespace

class ScaledDecode : public testing::TestWithParam<ScaledCase> { };

// The display path decodes a strip at a time and scales as it goes; it must
// give the pixels of a full decode scaled after: exactly, or within a few
// levels where the chroma is repeated or the decoder shrinks first.
TEST_P(ScaledDecode, GivesThePixelsOfAFullDecodeScaled)
{
    const ScaledCase &row = GetParam();
    const std::vector<std::uint8_t> file = row.file();
    const Raster expected = formats::scaleRaster(formats::decodeJpeg(file), row.width, row.height);
    const Raster scaled = formats::decodeJpegScaled(file, row.width, row.height);
    EXPECT_EQ(scaled.width, row.width);
    EXPECT_EQ(scaled.height, row.height);
    EXPECT_FALSE(scaled.hasAlpha);
    ASSERT_EQ(scaled.pixels.size(), expected.pixels.size());
    if (row.tolerance == 0) {
        EXPECT_TRUE(scaled.pixels == expected.pixels);
        return;
    }
    int largest = 0;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < scaled.pixels.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int difference = std::abs(static_cast<int>(scaled.pixels[i] >> shift & 0xFF)
                - static_cast<int>(expected.pixels[i] >> shift & 0xFF));
            largest = std::max(largest, difference);
            total += difference;
        }
        EXPECT_EQ(scaled.pixels[i] >> 24, 0xFFu);
    }
    EXPECT_GT(largest, 0) << "the pixels are the full decode's: nothing was repeated or shrunk first";
    EXPECT_LE(largest, row.tolerance);
    // Under a level on average, even on this noise.
    EXPECT_LT(static_cast<double>(total) / (3.0 * static_cast<double>(scaled.pixels.size())), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Files, ScaledDecode,
    testing::Values(
        // Many more strips than are in flight at once, uneven ratios.
        ScaledCase { "BaselineShrunk", [] { return encoded(337, 641, JCS_RGB); }, 84, 29, 12 },
        ScaledCase { "ProgressiveShrunk", [] { return encoded(337, 641, JCS_RGB, true); }, 84, 29, 12 },
        // Shrunk by the decoder to a half, a quarter and an eighth first.
        ScaledCase { "HalvedByTheDecoder", [] { return photo(2400, 1800, JCS_RGB); }, 285, 225, 6 },
        ScaledCase { "QuarteredByTheDecoder", [] { return photo(2000, 2400, JCS_RGB, true); }, 114, 125, 6 },
        ScaledCase { "EighthByTheDecoder", [] { return photo(2400, 1800, JCS_RGB); }, 37, 28, 6 },
        ScaledCase { "GreyHalvedByTheDecoder", [] { return photo(1200, 2000, JCS_GRAYSCALE); }, 114, 125, 6 },
        ScaledCase { "CameraSizeIntoPhotoFrame", [] { return encoded(1600, 1200, JCS_RGB); }, 285, 225, 12 },
        // Less than fourfold one way: interpolated as in the full decode.
        ScaledCase { "ShrunkThreefold", [] { return encoded(337, 641, JCS_RGB); }, 112, 160 },
        ScaledCase { "GreyShrunk", [] { return encoded(200, 300, JCS_GRAYSCALE); }, 63, 47 },
        ScaledCase { "AdobeCmykShrunk", [] { return encoded(120, 250, JCS_CMYK); }, 17, 13 },
        ScaledCase { "PlainCmykShrunk", [] { return encoded(120, 250, JCS_CMYK, false, false); }, 17, 13 },
        // Rows padded in the strip: each converted on its own.
        ScaledCase { "OddWidthCmykShrunk", [] { return encoded(123, 250, JCS_CMYK); }, 17, 13 },
        ScaledCase { "Grown", [] { return encoded(37, 23, JCS_RGB); }, 100, 60 },
        ScaledCase { "WiderAndShorter", [] { return encoded(50, 300, JCS_RGB); }, 120, 7 },
        ScaledCase { "TallIntoOnePixel", [] { return encoded(3, 1500, JCS_RGB); }, 1, 1 },
        ScaledCase { "SameSize", [] { return encoded(64, 200, JCS_RGB); }, 64, 200 },
        ScaledCase { "ArithmeticCoded", [] { return dataFile("libjpeg-turbo/testimgari.jpg"); }, 285, 225 },
        ScaledCase { "ReferenceIntoPhotoFrame", [] { return dataFile("libjpeg-turbo/testorig.jpg"); }, 285, 225 }),
    [](const testing::TestParamInfo<ScaledCase> &info) { return std::string(info.param.name); });

TEST(ScaledDecodeLimits, EmptyTargetIsEmptyWithoutDecoding)
{
    // Only the header is needed to know there is nothing to draw.
    std::vector<std::uint8_t> file = encoded(40, 40, JCS_RGB);
    file.resize(file.size() / 2);
    const Raster scaled = formats::decodeJpegScaled(file, 0, 10);
    EXPECT_TRUE(scaled.empty());
    EXPECT_TRUE(scaled.pixels.empty());
}
