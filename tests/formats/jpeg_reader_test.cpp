#include "formats/jpeg_reader.h"
#include "rtl/exceptions.h"
#include "tests/formats/jpeg_fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <jerror.h>
#include <typeinfo>

using formats::decodeJpeg;
using formats::Raster;
using formats::readJpegHeader;
using namespace jpegtest;

namespace {

std::span<const std::uint8_t> span(const std::vector<std::uint8_t> &bytes)
{
    return { bytes.data(), bytes.size() };
}

// "EJPEG: JPEG error #52", or "none" when nothing was thrown.
std::string failureOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const vcl::EJPEG &e) {
        return "EJPEG: " + e.Message();
    } catch (const vcl::EOSError &e) {
        return "EOSError: " + e.Message();
    } catch (const vcl::Exception &e) {
        return std::string(typeid(e).name()) + ": " + e.Message();
    }
    return "none";
}

int channelDifference(std::uint32_t pixel, const std::uint8_t *rgb)
{
    const int r = static_cast<int>(pixel >> 16 & 0xFF), g = static_cast<int>(pixel >> 8 & 0xFF),
              b = static_cast<int>(pixel & 0xFF);
    return std::max({ std::abs(r - rgb[0]), std::abs(g - rgb[1]), std::abs(b - rgb[2]) });
}

struct Comparison {
    int maxDifference = 0;
    double meanDifference = 0;
    bool opaque = true;
};

Comparison compare(const Raster &raster, int width, int height, const std::vector<std::uint8_t> &rgb)
{
    EXPECT_EQ(raster.width, width);
    EXPECT_EQ(raster.height, height);
    EXPECT_FALSE(raster.hasAlpha);
    Comparison result;
    if (raster.width != width || raster.height != height || raster.pixels.size() * 3 != rgb.size())
        return { 255, 255, false };
    double total = 0;
    for (std::size_t i = 0; i < raster.pixels.size(); ++i) {
        const int d = channelDifference(raster.pixels[i], &rgb[3 * i]);
        result.maxDifference = std::max(result.maxDifference, d);
        total += d;
        result.opaque = result.opaque && (raster.pixels[i] >> 24) == 0xFF;
    }
    result.meanDifference = total / static_cast<double>(raster.pixels.size());
    return result;
}

std::vector<std::uint8_t> testorig()
{
    return dataFile("libjpeg-turbo/testorig.jpg");
}

} // namespace

TEST(JpegMessageCode, ClassicTableLacksTheStructSizeEntry)
{
    // The installed library's numbering, which the mapping assumes.
    static_assert(JERR_BAD_STRUCT_SIZE == 21 && JERR_INPUT_EMPTY == 42 && JERR_NO_SOI == 53);
    EXPECT_EQ(formats::classicJpegMessageCode(JERR_INPUT_EMPTY), 41);
    EXPECT_EQ(formats::classicJpegMessageCode(JERR_NO_SOI), 52);
    // The last entry before the gap and the first one after it.
    EXPECT_EQ(formats::classicJpegMessageCode(JERR_BAD_STATE), 20);
    EXPECT_EQ(formats::classicJpegMessageCode(JERR_BAD_VIRTUAL_ACCESS), 21);
    EXPECT_EQ(formats::classicJpegMessageCode(JERR_BAD_PRECISION), 15);
}

TEST(JpegReader, BaselineMatchesReferenceDecode)
{
    const std::vector<std::uint8_t> file = testorig();
    const formats::JpegHeader header = readJpegHeader(span(file));
    EXPECT_EQ(header.width, 227);
    EXPECT_EQ(header.height, 149);
    EXPECT_EQ(header.components, 3);
    EXPECT_FALSE(header.progressive);

    const Ppm reference = parsePpm(dataFile("libjpeg-turbo/testorig.ppm"));
    const Comparison c = compare(decodeJpeg(span(file)), reference.width, reference.height, reference.rgb);
    // The reference comes from another build of the decoder; its rounding
    // differs by a few levels in a few percent of the samples.
    EXPECT_LE(c.maxDifference, 3);
    EXPECT_LT(c.meanDifference, 0.5);
    EXPECT_TRUE(c.opaque);
}

TEST(JpegReader, InterleavedAndArithmeticCodedFilesDecode)
{
    // Both hold the same picture as testorig, encoded again (so not exact).
    const Ppm reference = parsePpm(dataFile("libjpeg-turbo/testorig.ppm"));
    const Raster interleaved = decodeJpeg(span(dataFile("libjpeg-turbo/testimgint.jpg")));
    const Raster arithmetic = decodeJpeg(span(dataFile("libjpeg-turbo/testimgari.jpg")));
    for (const Raster *raster : { &interleaved, &arithmetic }) {
        const Comparison c = compare(*raster, reference.width, reference.height, reference.rgb);
        EXPECT_LT(c.meanDifference, 4.0);
        EXPECT_TRUE(c.opaque);
    }
}

TEST(JpegReader, MadeBaselineAndProgressiveFilesDecodeAlike)
{
    const int width = 61, height = 37; // not whole blocks or MCUs
    const std::vector<std::uint8_t> rgb = gradientRgb(width, height);
    const std::vector<std::uint8_t> baseline = encodeJpeg(width, height, rgb);
    EncodeOptions options;
    options.progressive = true;
    const std::vector<std::uint8_t> progressive = encodeJpeg(width, height, rgb, options);

    EXPECT_FALSE(readJpegHeader(span(baseline)).progressive);
    const formats::JpegHeader header = readJpegHeader(span(progressive));
    EXPECT_TRUE(header.progressive);
    EXPECT_EQ(header.width, width);
    EXPECT_EQ(header.height, height);

    const Raster fromBaseline = decodeJpeg(span(baseline));
    const Raster fromProgressive = decodeJpeg(span(progressive));
    const Comparison c = compare(fromBaseline, width, height, rgb);
    EXPECT_LE(c.maxDifference, 12);
    EXPECT_LT(c.meanDifference, 2.0);
    EXPECT_TRUE(c.opaque);
    // Same quantisation, all scans present: the same coefficients.
    EXPECT_EQ(fromProgressive.pixels, fromBaseline.pixels);
}

struct ColourCase {
    const char *name;
    J_COLOR_SPACE input;
    J_COLOR_SPACE stored;
    bool adobeMarker;
    std::vector<std::uint8_t> sample; // one pixel, repeated over the picture
    std::uint32_t expected;
};

void PrintTo(const ColourCase &row, std::ostream *out)
{
    *out << row.name;
}

class JpegColourSpace : public testing::TestWithParam<ColourCase> { };

TEST_P(JpegColourSpace, EndsUpOpaqueRgb)
{
    const ColourCase &row = GetParam();
    const int width = 24, height = 16;
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < width * height; ++i)
        samples.insert(samples.end(), row.sample.begin(), row.sample.end());
    EncodeOptions options;
    options.input = row.input;
    options.stored = row.stored;
    options.adobeMarker = row.adobeMarker;
    const Raster raster = decodeJpeg(span(encodeJpeg(width, height, samples, options)));
    ASSERT_EQ(raster.pixels.size(), static_cast<std::size_t>(width * height));
    const std::uint8_t expected[3] = { static_cast<std::uint8_t>(row.expected >> 16),
        static_cast<std::uint8_t>(row.expected >> 8), static_cast<std::uint8_t>(row.expected) };
    for (std::uint32_t pixel : raster.pixels) {
        ASSERT_EQ(pixel >> 24, 0xFFu) << std::hex << pixel;
        ASSERT_LE(channelDifference(pixel, expected), 2) << std::hex << pixel;
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, JpegColourSpace,
    testing::Values(ColourCase { "Grayscale", JCS_GRAYSCALE, JCS_UNKNOWN, false, { 200 }, 0xC8C8C8 },
        ColourCase { "YCbCr", JCS_RGB, JCS_UNKNOWN, false, { 10, 200, 90 }, 0x0AC85A },
        ColourCase { "StoredAsRgb", JCS_RGB, JCS_RGB, false, { 10, 200, 90 }, 0x0AC85A },
        // Adobe files store inverted inks: 255 is no ink.
        ColourCase { "AdobeCmyk", JCS_CMYK, JCS_CMYK, true, { 200, 100, 50, 128 }, 0x643219 },
        ColourCase { "AdobeYcck", JCS_CMYK, JCS_YCCK, true, { 200, 100, 50, 128 }, 0x643219 },
        ColourCase { "PlainCmyk", JCS_CMYK, JCS_CMYK, false, { 55, 155, 205, 0 }, 0xC86432 }),
    [](const testing::TestParamInfo<ColourCase> &info) { return std::string(info.param.name); });

TEST(JpegReader, ReusesLentStorageWhenLargeEnough)
{
    const std::vector<std::uint8_t> file = testorig();
    const Raster fresh = decodeJpeg(span(file));

    Raster lent;
    lent.pixels.assign(300 * 200, 0x12345678);
    const std::uint32_t *storage = lent.pixels.data();
    const Raster reused = decodeJpeg(span(file), std::move(lent));
    EXPECT_EQ(reused.pixels.data(), storage);
    EXPECT_EQ(reused.pixels, fresh.pixels);

    Raster small;
    small.pixels.assign(10, 0x12345678);
    EXPECT_EQ(decodeJpeg(span(file), std::move(small)).pixels, fresh.pixels);
}

TEST(JpegReader, TruncatedDataDecodesPartly)
{
    const std::vector<std::uint8_t> file = testorig();
    const Raster full = decodeJpeg(span(file));
    const std::vector<std::uint8_t> half(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2));
    const Raster partial = decodeJpeg(span(half));
    ASSERT_EQ(partial.pixels.size(), full.pixels.size());
    // The top rows are intact; the missing rest is flat grey.
    const std::size_t topRows = 227 * 16;
    EXPECT_TRUE(std::equal(full.pixels.begin(), full.pixels.begin() + topRows, partial.pixels.begin()));
    const std::uint32_t last = partial.pixels.back();
    EXPECT_EQ(last, 0xFF808080u);
    EXPECT_TRUE(
        std::all_of(partial.pixels.end() - 227, partial.pixels.end(), [&](std::uint32_t p) { return p == last; }));
}

TEST(JpegReader, CorruptEntropyDataIsOnlyWarnedAbout)
{
    std::vector<std::uint8_t> file = testorig();
    const std::size_t scan = findMarker(file, 0xDA);
    ASSERT_NE(scan, std::string::npos);
    // Zero bytes inside the first scan's data: bad codes, no markers.
    std::fill(file.begin() + static_cast<std::ptrdiff_t>(scan + 200),
        file.begin() + static_cast<std::ptrdiff_t>(scan + 260), 0);
    const Raster raster = decodeJpeg(span(file));
    EXPECT_EQ(raster.width, 227);
    EXPECT_NE(raster.pixels, decodeJpeg(span(testorig())).pixels);
}

namespace {

std::vector<std::uint8_t> withSize(std::vector<std::uint8_t> file, int width, int height)
{
    const std::size_t sof = findMarker(file, 0xC0);
    EXPECT_NE(sof, std::string::npos);
    // FF C0, length (2), precision (1), height (2), width (2)
    file[sof + 5] = static_cast<std::uint8_t>(height >> 8);
    file[sof + 6] = static_cast<std::uint8_t>(height);
    file[sof + 7] = static_cast<std::uint8_t>(width >> 8);
    file[sof + 8] = static_cast<std::uint8_t>(width);
    return file;
}

// The scan of testorig names Huffman tables 0 and 1; only those exist.
std::vector<std::uint8_t> withUndefinedHuffmanTables(std::vector<std::uint8_t> file)
{
    const std::size_t sos = findMarker(file, 0xDA);
    EXPECT_NE(sos, std::string::npos);
    // FF DA, length (2), component count (1), then (id, tables) per component
    for (int i = 0; i < file[sos + 4]; ++i)
        file[sos + 6 + 2 * i] = 0x33;
    return file;
}

// A legal progressive file of more scans than any encoder writes: every
// coefficient band of every component alone, refined bit by bit.
std::vector<std::uint8_t> withTooManyScans()
{
    std::vector<jpeg_scan_info> scans;
    for (int component = 0; component < 3; ++component) {
        scans.push_back({ 1, { component }, 0, 0, 0, 0 });
        for (int band = 1; band < 64; ++band) {
            scans.push_back({ 1, { component }, band, band, 0, 10 });
            for (int bit = 10; bit > 0; --bit)
                scans.push_back({ 1, { component }, band, band, bit, bit - 1 });
        }
    }
    EXPECT_GT(scans.size(), 1000u);
    EncodeOptions options;
    options.scans = scans;
    return encodeJpeg(16, 16, gradientRgb(16, 16), options);
}

struct FailureCase {
    const char *name;
    std::function<std::vector<std::uint8_t>()> file;
    bool headerReads; // true: only the full decode fails
    std::string failure;
};

void PrintTo(const FailureCase &row, std::ostream *out)
{
    *out << row.name;
}

} // namespace

class JpegFailure : public testing::TestWithParam<FailureCase> { };

TEST_P(JpegFailure, ReportsClassicCode)
{
    const FailureCase &row = GetParam();
    const std::vector<std::uint8_t> file = row.file();
    const std::string header = failureOf([&] { readJpegHeader(span(file)); });
    EXPECT_EQ(header, row.headerReads ? "none" : row.failure);
    EXPECT_EQ(failureOf([&] { decodeJpeg(span(file)); }), row.failure);
    // Decoding a strip at a time for display meets the same failure.
    EXPECT_EQ(failureOf([&] { formats::decodeJpegScaled(span(file), 7, 5); }), row.failure);
}

INSTANTIATE_TEST_SUITE_P(Files, JpegFailure,
    testing::Values(
        FailureCase { "Empty", [] { return std::vector<std::uint8_t> {}; }, false, "EJPEG: JPEG error #41" },
        FailureCase { "NotStartOfImage",
            [] {
                return std::vector<std::uint8_t> { 'B', 'M', 0, 0, 0, 0 };
            },
            false, "EJPEG: JPEG error #52" },
        FailureCase { "StartOfImageOnly",
            [] {
                return std::vector<std::uint8_t> { 0xFF, 0xD8 };
            },
            false, "EJPEG: JPEG error #50" },
        // Cut in the tables: the decoder's inserted end marker stands where
        // the first scan should begin.
        FailureCase { "TruncatedHeader",
            [] {
                std::vector<std::uint8_t> file = testorig();
                file.resize(300);
                return file;
            },
            false, "EJPEG: JPEG error #58" },
        FailureCase {
            "TwelveBitSamples", [] { return dataFile("libjpeg-turbo/monkey12.jpg"); }, false, "EJPEG: JPEG error #15" },
        FailureCase { "HugeDeclaredSize", [] { return withSize(testorig(), 60000, 60000); }, false,
            "EOSError: " + vcl::EOSError::outOfMemory().Message() },
        FailureCase { "UndefinedHuffmanTable", [] { return withUndefinedHuffmanTables(testorig()); }, true,
            "EJPEG: JPEG error #49" },
        FailureCase { "TooManyScans", withTooManyScans, true, "EJPEG: JPEG error #19" },
        // Scans of nothing but end-of-band runs, each a pass over all the
        // blocks: past 32 passes a block the decode work is refused...
        FailureCase { "ScanWorkPastItsShareOfBlocks", [] { return endOfBandScans(512, 384, 1, 33); }, true,
            "EJPEG: JPEG error #19" },
        // ... and a refinement pass over a whole band weighs as five.
        FailureCase {
            "RefinementScanWork", [] { return endOfBandScans(512, 384, 1, 7, true); }, true, "EJPEG: JPEG error #19" }),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// The file: a thousand scans of end-of-band runs over 1.5 million
// blocks, 138 KB. Refused from the scan headers, before the first scan is
// decoded (the brochure's strip decode holds no pixels to speak of then).
TEST(JpegScanWork, HostileScanScriptsFailBeforeDecoding)
{
    for (int scans : { 1000, 1001 }) {
        const std::vector<std::uint8_t> file = endOfBandScans(9800, 9800, 1, scans);
        EXPECT_EQ(failureOf([&] { readJpegHeader(span(file)); }), "none");
        EXPECT_EQ(failureOf([&] { formats::decodeJpegScaled(span(file), 285, 225); }), "EJPEG: JPEG error #19")
            << scans;
    }
    // 30 passes a block, within the share, but 69 million visits in all.
    const std::vector<std::uint8_t> file = endOfBandScans(7000, 7000, 3, 90);
    EXPECT_EQ(failureOf([&] { formats::decodeJpegScaled(span(file), 285, 225); }), "EJPEG: JPEG error #19");
    // 30 million visits, within the budget by themselves, but the store of
    // the coefficients of 1.5 million blocks comes first.
    const std::vector<std::uint8_t> stored = endOfBandScans(9800, 9800, 1, 20);
    EXPECT_EQ(failureOf([&] { formats::decodeJpegScaled(span(stored), 285, 225); }), "EJPEG: JPEG error #19");
}

TEST(JpegScanWork, RepeatedScansWithinTheBudgetDecode)
{
    const std::vector<std::uint8_t> file = endOfBandScans(512, 384, 1, 32);
    const Raster full = decodeJpeg(span(file));
    ASSERT_EQ(full.width, 512);
    ASSERT_EQ(full.height, 384);
    // No DC scan: every block is the mid grey.
    EXPECT_EQ(full.pixels.front(), 0xFF808080u);
    EXPECT_EQ(full.pixels.back(), 0xFF808080u);
    const Raster refined = decodeJpeg(span(endOfBandScans(512, 384, 1, 3, true)));
    EXPECT_EQ(refined.width, 512);
}

// A file of one scan is decoded a row of blocks at a time: no coefficient
// store is set up, so none is charged. Both shapes hold more blocks than the
// store of a multi-scan file may have.
TEST(JpegScanWork, SingleScanFilesAreChargedNoCoefficientStore)
{
    struct Shape {
        int width, height, components;
    };
    for (const Shape shape : { Shape { 9000, 9000, 3 }, Shape { 8000, 8000, 4 } }) {
        const std::vector<std::uint8_t> file = flatBaseline(shape.width, shape.height, shape.components);
        const std::uint32_t grey = decodeJpeg(span(flatBaseline(16, 16, shape.components))).pixel(0, 0);
        Raster shown;
        EXPECT_EQ(failureOf([&] { shown = formats::decodeJpegScaled(span(file), 285, 225); }), "none")
            << shape.components;
        ASSERT_EQ(shown.width, 285);
        ASSERT_EQ(shown.height, 225);
        EXPECT_EQ(shown.pixel(0, 0), grey);
        EXPECT_EQ(shown.pixel(284, 224), grey);
    }
}

// Arithmetic decoding spends its time on the coded data: the same
// coefficients cost it about ten times what Huffman decoding takes. A file
// whose data would keep the window waiting fails at once; a smaller one
// decodes to the very pixels of its Huffman-coded twin.
TEST(JpegScanWork, ArithmeticCodedDataIsChargedByItsBytes)
{
    const auto encode = [](int size, bool arithmetic) {
        EncodeOptions options;
        options.arithmetic = arithmetic;
        return encodeJpeg(size, size, noisyRgb(size, size, 90), options);
    };
    const std::vector<std::uint8_t> slow = encode(2000, true);
    EXPECT_GT(slow.size(), 3'000'000u);
    EXPECT_TRUE(readJpegHeader(span(slow)).arithmetic);
    EXPECT_FALSE(readJpegHeader(span(encode(16, false))).arithmetic);
    EXPECT_EQ(failureOf([&] { formats::decodeJpegScaled(span(slow), 285, 225); }), "EJPEG: JPEG error #19");
    // The same coefficients with Huffman coding: nothing near the budget.
    EXPECT_EQ(failureOf([&] { formats::decodeJpegScaled(span(encode(2000, false)), 285, 225); }), "none");

    const std::vector<std::uint8_t> small = encode(800, true);
    EXPECT_GT(small.size(), 400'000u);
    const Raster shown = formats::decodeJpegScaled(span(small), 285, 225);
    EXPECT_EQ(shown.pixels, formats::decodeJpegScaled(span(encode(800, false)), 285, 225).pixels);
}

namespace {

// Huffman-coded progressive data is charged by its bytes (four visits every
// three) against a budget of 98 million visits. The first scan's data is
// followed by `fill` fill bytes, which the counter takes for scan data, so a
// small picture stands for a large photo on either side of the line.
std::vector<std::uint8_t> withFillAfterFirstScan(std::vector<std::uint8_t> file, std::size_t fill)
{
    std::size_t at = findMarker(file, 0xDA) + 2;
    while (at + 1 < file.size()
        && !(file[at] == 0xFF && file[at + 1] != 0x00 && (file[at + 1] < 0xD0 || file[at + 1] > 0xD7)))
        ++at;
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), fill, 0xFF);
    return file;
}

} // namespace

TEST(JpegScanWork, ProgressiveHuffmanDataIsChargedByItsBytes)
{
    EncodeOptions progressive;
    progressive.progressive = true;
    const std::vector<std::uint8_t> picture = encodeJpeg(512, 384, gradientRgb(512, 384), progressive);
    const Raster plain = formats::decodeJpegScaled(span(picture), 285, 225);
    // The picture's own scans and data are far below a million visits.
    const std::vector<std::uint8_t> under = withFillAfterFirstScan(picture, 72'500'000);
    EXPECT_EQ(failureOf([&] { readJpegHeader(span(under)); }), "none");
    Raster shown;
    EXPECT_EQ(failureOf([&] { shown = formats::decodeJpegScaled(span(under), 285, 225); }), "none");
    EXPECT_EQ(shown.pixels, plain.pixels);
    const std::vector<std::uint8_t> over = withFillAfterFirstScan(picture, 73'600'000);
    EXPECT_EQ(failureOf([&] { formats::decodeJpegScaled(span(over), 285, 225); }), "EJPEG: JPEG error #19");
    // A baseline file's data is decoded a row of blocks at a time, at a third
    // of the cost: the same bytes are not charged.
    const std::vector<std::uint8_t> baseline
        = withFillAfterFirstScan(encodeJpeg(512, 384, gradientRgb(512, 384)), 73'600'000);
    EXPECT_EQ(failureOf([&] { formats::decodeJpegScaled(span(baseline), 285, 225); }), "none");
}
