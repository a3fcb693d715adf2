#include "formats/bmp_reader.h"
#include "rtl/exceptions.h"
#include "tests/formats/bmp_fixture.h"
#include "tests/support/system_texts.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace bmptest;

namespace {

constexpr std::uint32_t P0 = 0x112233, P1 = 0xAABBCC, P2 = 0xFF0000, P3 = 0x00FF00;
constexpr std::uint32_t kBlack = 0xFF000000;

constexpr std::uint32_t opaque(std::uint32_t rgb)
{
    return 0xFF000000u | rgb;
}

// A file read in pieces, as the brochure reads a data file: records the
// largest piece asked for, and may hold fewer bytes than its size says (a
// file that shrank after it was opened).
class PieceSource : public formats::ByteSource {
public:
    explicit PieceSource(const Bytes &bytes, std::size_t held = SIZE_MAX)
        : bytes_(bytes)
        , held_(std::min(held, bytes.size()))
    {
    }
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> into) const override
    {
        largestRead = std::max(largestRead, into.size());
        const std::size_t n = offset >= held_ ? 0 : std::min<std::size_t>(into.size(), held_ - offset);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, into.begin());
        return n;
    }
    mutable std::size_t largestRead = 0;

private:
    const Bytes &bytes_;
    std::size_t held_;
};

// What a load ends in, as one comparable string.
std::string outcomeOf(const std::function<formats::Raster()> &load)
{
    try {
        const formats::Raster r = load();
        return "ok " + std::to_string(r.width) + "x" + std::to_string(r.height);
    } catch (const vcl::EInvalidGraphic &e) {
        return "EInvalidGraphic: " + e.Message();
    } catch (const vcl::EReadError &e) {
        return "EReadError: " + e.Message();
    } catch (const vcl::EOSError &e) {
        return "EOSError: " + e.Message();
    }
}

// The outcome of a file in memory; a file read in pieces gives the same
// pixels.
std::string outcome(const Bytes &bytes)
{
    formats::Raster loaded;
    const std::string result = outcomeOf([&] { return loaded = formats::readBitmap(bytes); });
    if (result.rfind("ok", 0) == 0) {
        EXPECT_EQ(formats::readBitmap(PieceSource(bytes)).pixels, loaded.pixels) << "read in pieces";
    }
    return result;
}

// The outcome of a file read in pieces, of which only `held` bytes are
// there to read.
std::string outcomeInPieces(const Bytes &bytes, std::size_t held = SIZE_MAX)
{
    return outcomeOf([&] { return formats::readBitmap(PieceSource(bytes, held)); });
}

const std::string kInvalid = "EInvalidGraphic: Bitmap image is not valid";
const std::string kShort = "EReadError: Stream read error";
const std::string kNoMemory = "EOSError: " + kOutOfMemoryMessage;

struct DecodeCase {
    const char *name;
    Bmp bmp;
    int width;
    int height;
    std::vector<std::uint32_t> pixels; // top row first, 0xAARRGGBB
};

Bmp paletted(std::uint16_t bits, std::int32_t w, std::int32_t h, std::vector<std::uint32_t> palette, Bytes pixels)
{
    Bmp b;
    b.bitCount = bits;
    b.width = w;
    b.height = h;
    b.colorsUsed = static_cast<std::uint32_t>(palette.size());
    b.palette = std::move(palette);
    b.pixels = std::move(pixels);
    return b;
}

Bmp packed(std::uint16_t bits, std::uint32_t compression, std::vector<std::uint32_t> masks, Bytes pixels, int w = 1)
{
    Bmp b;
    b.bitCount = bits;
    b.width = w;
    b.compression = compression;
    b.masks = std::move(masks);
    b.pixels = std::move(pixels);
    return b;
}

Bmp withHeader(Bmp b, std::uint32_t headerSize)
{
    b.headerSize = headerSize;
    return b;
}

std::vector<DecodeCase> decodeCases()
{
    const std::vector<std::uint32_t> four = { P0, P1, P2, P3 };
    std::vector<DecodeCase> cases;

    // Rows are stored bottom row first unless the height is negative.
    cases.push_back({ "pal1_bottom_up_padded", paletted(1, 3, 2, { P0, P1 }, concat({ row({ 0xA0 }), row({ 0x40 }) })),
        3, 2, { opaque(P0), opaque(P1), opaque(P0), opaque(P1), opaque(P0), opaque(P1) } });
    cases.push_back({ "pal2", paletted(2, 5, 1, four, row({ 0x1B, 0xC0 })), 5, 1,
        { opaque(P0), opaque(P1), opaque(P2), opaque(P3), opaque(P3) } });
    // An index past a short palette shows black.
    cases.push_back({ "pal4_short_palette", paletted(4, 3, 1, { P0, P1 }, row({ 0x01, 0x50 })), 3, 1,
        { opaque(P0), opaque(P1), kBlack } });
    cases.push_back({ "pal8", paletted(8, 2, 2, { P0, P1, P2 }, concat({ row({ 2, 0 }), row({ 1, 7 }) })), 2, 2,
        { opaque(P1), kBlack, opaque(P2), opaque(P0) } });
    {
        Bmp b = paletted(8, 2, -2, { P0, P1, P2 }, concat({ row({ 2, 0 }), row({ 1, 7 }) }));
        cases.push_back({ "pal8_top_down", b, 2, 2, { opaque(P2), opaque(P0), opaque(P1), kBlack } });
    }
    {
        // 5-bit channels scale with rounding: 31 -> 255, 16 -> 132, 3 -> 25.
        Bmp b = packed(16, 0, {}, row({ 0x00, 0x7C, 0x03, 0x40 }), 2);
        cases.push_back({ "rgb16_555", b, 2, 1, { 0xFFFF0000, 0xFF840019 } });
    }
    cases.push_back({ "rgb16_565_bitfields", packed(16, 3, { 0xF800, 0x07E0, 0x001F }, row({ 0x00, 0xFC })), 1, 1,
        { 0xFFFF8200 } });
    cases.push_back({ "rgb16_444_custom_masks", packed(16, 3, { 0x0F00, 0x00F0, 0x000F }, row({ 0x81, 0x0F })), 1, 1,
        { 0xFFFF8811 } });
    cases.push_back({ "rgb24", packed(24, 0, {}, row({ 0x01, 0x02, 0x03, 0xFF, 0x80, 0x00 }), 2), 2, 1,
        { 0xFF030201, 0xFF0080FF } });
    // Windows shows 32-bit BI_RGB opaque whatever the fourth byte holds.
    cases.push_back(
        { "rgb32_alpha_ignored", packed(32, 0, {}, row({ 0x10, 0x20, 0x30, 0x00 })), 1, 1, { 0xFF302010 } });
    cases.push_back({ "rgb32_bitfields_reversed",
        packed(32, 3, { 0xFF, 0xFF00, 0xFF0000 }, row({ 0x11, 0x22, 0x33, 0x44 })), 1, 1, { 0xFF112233 } });
    cases.push_back({ "rgb32_10_10_10",
        packed(32, 3, { 0x3FF00000, 0x000FFC00, 0x000003FF }, row({ 0x00, 0x00, 0xF8, 0x3F })), 1, 1, { 0xFFFF8000 } });
    cases.push_back({ "alpha_bitfields_header40",
        packed(32, 6, { 0xFF0000, 0xFF00, 0xFF, 0xFF000000 }, row({ 1, 2, 3, 0 })), 1, 1, { 0xFF030201 } });
    cases.push_back({ "header52_masks_inside",
        withHeader(packed(16, 3, { 0xF800, 0x07E0, 0x001F }, row({ 0x1F, 0x00 })), 52), 1, 1, { 0xFF0000FF } });
    cases.push_back(
        { "v4_header_pal8", withHeader(paletted(8, 1, 1, { P0, P1 }, row({ 1 })), 108), 1, 1, { opaque(P1) } });
    cases.push_back({ "v5_header_565", withHeader(packed(16, 3, { 0xF800, 0x07E0, 0x001F }, row({ 0xE0, 0x07 })), 124),
        1, 1, { 0xFF00FF00 } });
    {
        // The core header has 16-bit sizes and 3-byte palette entries; its
        // palette may stop short where the pixels begin.
        Bmp b = paletted(8, 3, 1, { P0, P1 }, row({ 1, 0, 5 }));
        b.headerSize = 12;
        cases.push_back({ "core_pal8_short_palette", b, 3, 1, { opaque(P1), opaque(P0), kBlack } });
    }
    {
        Bmp b = packed(24, 0, {}, concat({ row({ 1, 2, 3 }), row({ 4, 5, 6 }) }));
        b.headerSize = 12;
        b.height = 2;
        cases.push_back({ "core_rgb24", b, 1, 2, { 0xFF060504, 0xFF030201 } });
    }
    {
        Bmp b = packed(24, 0, {}, row({ 7, 8, 9 }));
        b.gap = 10;
        cases.push_back({ "pixels_after_gap", b, 1, 1, { 0xFF090807 } });
    }
    {
        // Only the padding of the last row is missing: every pixel is there.
        Bmp b = packed(24, 0, {}, Bytes { 1, 2, 3, 0, 4, 5, 6 });
        b.height = 2;
        cases.push_back({ "last_row_unpadded", b, 1, 2, { 0xFF060504, 0xFF030201 } });
    }
    {
        // Bottom row: run of two, delta (+1,+1); middle row: one pixel at x=3,
        // end of line; top row: absolute run of three (odd, so padded) with an
        // index past the palette, then end of bitmap. Skipped pixels keep
        // palette colour 0.
        Bmp b = paletted(8, 4, 3, four, Bytes { 2, 1, 0, 2, 1, 1, 1, 2, 0, 0, 0, 3, 3, 9, 3, 0, 0, 1 });
        b.compression = 1;
        cases.push_back({ "rle8_runs_delta_eol_eob", b, 4, 3,
            { opaque(P3), kBlack, opaque(P3), opaque(P0), opaque(P0), opaque(P0), opaque(P0), opaque(P2), opaque(P1),
                opaque(P1), opaque(P0), opaque(P0) } });
    }
    {
        // Bottom: run of five alternating nibbles, end of line; middle:
        // absolute 3 nibbles (2 bytes, no pad), delta +1, run of one; end of
        // line; top: absolute 5 nibbles (3 bytes + pad), end of bitmap.
        Bmp b = paletted(4, 5, 3, four,
            Bytes { 5, 0x12, 0, 0, 0, 3, 0x32, 0x10, 0, 2, 1, 0, 1, 0x30, 0, 0, 0, 5, 0x01, 0x23, 0x30, 0, 0, 1 });
        b.compression = 2;
        cases.push_back({ "rle4_runs_delta_eol_eob", b, 5, 3,
            { opaque(P0), opaque(P1), opaque(P2), opaque(P3), opaque(P3), opaque(P3), opaque(P2), opaque(P1),
                opaque(P0), opaque(P3), opaque(P1), opaque(P2), opaque(P1), opaque(P2), opaque(P1) } });
    }
    {
        // ImageMagick writes each RLE8 row as wide as it is stored (3 pixels
        // in 4), GIMP ends an odd RLE4 row with a two-pixel run (5 in 6):
        // the pixels in the padding are dropped.
        Bmp b = paletted(8, 3, 2, four, Bytes { 4, 1, 0, 0, 0, 4, 2, 3, 2, 3, 0, 1 });
        b.compression = 1;
        cases.push_back({ "rle8_runs_into_row_padding", b, 3, 2,
            { opaque(P2), opaque(P3), opaque(P2), opaque(P1), opaque(P1), opaque(P1) } });
        Bmp c = paletted(4, 5, 1, four, Bytes { 4, 0x12, 2, 0x30, 0, 1 });
        c.compression = 2;
        cases.push_back({ "rle4_odd_row_ends_with_a_pair", c, 5, 1,
            { opaque(P1), opaque(P2), opaque(P1), opaque(P2), opaque(P3) } });
    }
    return cases;
}

class BitmapDecode : public testing::TestWithParam<DecodeCase> { };

TEST_P(BitmapDecode, GivesOpaquePixelsTopRowFirst)
{
    const DecodeCase &c = GetParam();
    const Bytes file = c.bmp.bytes();
    const formats::Raster r = formats::readBitmap(file);
    EXPECT_EQ(formats::readBitmap(PieceSource(file)).pixels, r.pixels) << "read in pieces";
    ASSERT_EQ(r.width, c.width);
    ASSERT_EQ(r.height, c.height);
    EXPECT_FALSE(r.hasAlpha);
    ASSERT_EQ(r.pixels.size(), c.pixels.size());
    for (std::size_t i = 0; i < c.pixels.size(); ++i)
        EXPECT_EQ(r.pixels[i], c.pixels[i]) << "pixel " << i % c.width << "," << i / c.width << std::hex << " got "
                                            << r.pixels[i] << " want " << c.pixels[i];
}

INSTANTIATE_TEST_SUITE_P(Variants, BitmapDecode, testing::ValuesIn(decodeCases()),
    [](const testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

struct FailureCase {
    const char *name;
    std::function<Bytes()> make;
    std::string expected;
};

Bmp valid24()
{
    Bmp b = packed(24, 0, {}, concat({ row({ 1, 2, 3, 4, 5, 6 }), row({ 7, 8, 9, 10, 11, 12 }) }), 2);
    b.height = 2;
    return b;
}

Bytes edited(std::function<void(Bmp &)> edit)
{
    Bmp b = valid24();
    edit(b);
    return b.bytes();
}

Bytes cut(Bytes b, std::size_t size)
{
    b.resize(size);
    return b;
}

Bmp rle8(Bytes data)
{
    Bmp b = paletted(8, 4, 2, { P0, P1 }, std::move(data));
    b.compression = 1;
    return b;
}

std::vector<FailureCase> failureCases()
{
    return {
        { "valid_fixture_loads", [] { return valid24().bytes(); }, "ok 2x2" },
        { "empty_file_is_empty_picture", [] { return Bytes {}; }, "ok 0x0" },
        { "not_bm_signature",
            [] {
                return Bytes { 'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
            },
            kInvalid },
        { "wrong_second_letter",
            [] {
                auto b = valid24().bytes();
                b[1] = 'A';
                return b;
            },
            kInvalid },
        { "one_byte_B", [] { return Bytes { 'B' }; }, kShort },
        { "file_header_only", [] { return cut(valid24().bytes(), 14); }, kShort },
        { "info_header_cut", [] { return cut(valid24().bytes(), 30); }, kShort },
        { "pixels_cut", [] { return cut(valid24().bytes(), 54 + 10); }, kShort },
        { "palette_cut",
            [] { return cut(paletted(8, 1, 1, std::vector<std::uint32_t>(256, P1), row({ 0 })).bytes(), 300); },
            kShort },
        // Every pixel is there: the size field alone does not make it short.
        { "declared_file_size_beyond_end", [] { return edited([](Bmp &b) { b.fileSize = 5000; }); }, "ok 2x2" },
        { "declared_image_size_beyond_end", [] { return edited([](Bmp &b) { b.sizeImage = 0x7F000000; }); }, kShort },
        { "header_size_20", [] { return edited([](Bmp &b) { b.headerSize = 20; }); }, kInvalid },
        { "header_size_66", [] { return edited([](Bmp &b) { b.headerSize = 66; }); }, kInvalid },
        { "zero_width", [] { return edited([](Bmp &b) { b.width = 0; }); }, kInvalid },
        { "negative_width", [] { return edited([](Bmp &b) { b.width = -2; }); }, kInvalid },
        { "zero_height", [] { return edited([](Bmp &b) { b.height = 0; }); }, kInvalid },
        { "most_negative_height", [] { return edited([](Bmp &b) { b.height = INT32_MIN; }); }, kInvalid },
        { "two_planes", [] { return edited([](Bmp &b) { b.planes = 2; }); }, kInvalid },
        { "bit_count_3", [] { return edited([](Bmp &b) { b.bitCount = 3; }); }, kInvalid },
        { "bit_count_64", [] { return edited([](Bmp &b) { b.bitCount = 64; }); }, kInvalid },
        { "bit_count_30000", [] { return edited([](Bmp &b) { b.bitCount = 30000; }); }, kInvalid },
        { "rle8_with_4_bits",
            [] {
                return edited([](Bmp &b) {
                    b.bitCount = 4;
                    b.compression = 1;
                });
            },
            kInvalid },
        { "rle4_with_8_bits",
            [] {
                return edited([](Bmp &b) {
                    b.bitCount = 8;
                    b.compression = 2;
                });
            },
            kInvalid },
        { "bitfields_with_24_bits",
            [] {
                return edited([](Bmp &b) {
                    b.compression = 3;
                    b.masks = { 0xFF0000, 0xFF00, 0xFF };
                });
            },
            kInvalid },
        { "jpeg_inside",
            [] {
                return edited([](Bmp &b) {
                    b.bitCount = 0;
                    b.compression = 4;
                });
            },
            kInvalid },
        { "png_inside",
            [] {
                return edited([](Bmp &b) {
                    b.bitCount = 0;
                    b.compression = 5;
                });
            },
            kInvalid },
        { "png_inside_24_bits", [] { return edited([](Bmp &b) { b.compression = 5; }); }, kInvalid },
        { "unknown_compression", [] { return edited([](Bmp &b) { b.compression = 99; }); }, kInvalid },
        { "rle_top_down",
            [] {
                Bmp b = rle8({ 0, 1 });
                b.height = -2;
                return b.bytes();
            },
            kInvalid },
        { "mask_not_contiguous",
            [] {
                return packed(16, 3, { 0x7C01, 0x03E0, 0x001E }, row({ 0, 0 })).bytes();
            },
            kInvalid },
        { "masks_overlap",
            [] {
                return packed(16, 3, { 0xF800, 0x0FE0, 0x001F }, row({ 0, 0 })).bytes();
            },
            kInvalid },
        { "zero_blue_mask",
            [] {
                return packed(16, 3, { 0xFF00, 0x00FF, 0 }, row({ 0, 0 })).bytes();
            },
            kInvalid },
        { "mask_beyond_16_bits",
            [] {
                return packed(16, 3, { 0x1F0000, 0x03E0, 0x001F }, row({ 0, 0 })).bytes();
            },
            kInvalid },
        { "palette_larger_than_bit_depth",
            [] {
                Bmp b = paletted(1, 1, 1, { P0, P1, P2 }, row({ 0 }));
                return b.bytes();
            },
            kInvalid },
        { "huge_colours_used",
            [] {
                Bmp b = paletted(8, 1, 1, { P0 }, row({ 0 }));
                b.colorsUsed = 305402420;
                return b.bytes();
            },
            kInvalid },
        { "pixel_offset_inside_header", [] { return edited([](Bmp &b) { b.offBits = 30; }); }, kInvalid },
        { "rle8_run_past_row_end",
            [] {
                return rle8({ 5, 1, 0, 1 }).bytes();
            },
            kInvalid },
        // A 3-pixel RLE8 row is stored 4 wide and a 5-pixel RLE4 row 8 wide:
        // runs may fill that padding, not go past it.
        { "rle8_run_past_row_padding",
            [] {
                Bmp b = rle8({ 4, 1, 0, 0, 5, 1, 0, 1 });
                b.width = 3;
                return b.bytes();
            },
            kInvalid },
        { "rle4_run_past_row_padding",
            [] {
                Bmp b = paletted(4, 5, 1, { P0, P1 }, Bytes { 9, 0x11, 0, 1 });
                b.compression = 2;
                return b.bytes();
            },
            kInvalid },
        { "rle8_absolute_past_row_end",
            [] {
                return rle8({ 0, 5, 1, 1, 1, 1, 1, 0, 0, 1 }).bytes();
            },
            kInvalid },
        { "rle8_delta_out_of_picture",
            [] {
                return rle8({ 0, 2, 0, 3, 0, 1 }).bytes();
            },
            kInvalid },
        // Once every row is done the rest of the data is not looked at.
        { "rle8_data_after_last_row_ignored",
            [] {
                return rle8({ 0, 0, 0, 0, 1, 1, 0, 1 }).bytes();
            },
            "ok 4x2" },
        { "rle8_ends_without_end_of_bitmap",
            [] {
                return rle8({ 4, 1, 0, 0, 2, 1 }).bytes();
            },
            kShort },
        { "rle8_absolute_run_cut",
            [] {
                return rle8({ 0, 4, 1, 1 }).bytes();
            },
            kShort },
        { "rle8_all_rows_without_end_code",
            [] {
                return rle8({ 4, 1, 0, 0, 4, 1 }).bytes();
            },
            "ok 4x2" },
        { "huge_picture_tiny_file",
            [] {
                return edited([](Bmp &b) {
                    b.width = 100000;
                    b.height = 100000;
                    b.pixels.clear();
                });
            },
            kNoMemory },
        { "largest_sizes_tiny_file",
            [] {
                return edited([](Bmp &b) {
                    b.width = INT32_MAX;
                    b.height = -INT32_MAX;
                    b.bitCount = 32;
                    b.pixels.clear();
                });
            },
            kNoMemory },
        { "core_header_largest_sizes",
            [] {
                Bmp b = valid24();
                b.headerSize = 12;
                b.width = 65535;
                b.height = 65535;
                b.pixels.clear();
                return b.bytes();
            },
            kNoMemory },
        { "huge_rle_tiny_file",
            [] {
                Bmp b = rle8({ 0, 1 });
                b.width = 50000;
                b.height = 50000;
                return b.bytes();
            },
            kNoMemory },
        { "large_picture_pixels_missing",
            [] {
                return edited([](Bmp &b) {
                    b.width = 10000;
                    b.height = 5000;
                    b.pixels.clear();
                });
            },
            kShort },
    };
}

class BitmapFailure : public testing::TestWithParam<FailureCase> { };

TEST_P(BitmapFailure, EndsAsExpected)
{
    const Bytes file = GetParam().make();
    EXPECT_EQ(outcome(file), GetParam().expected);
    EXPECT_EQ(outcomeInPieces(file), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, BitmapFailure, testing::ValuesIn(failureCases()),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST(BitmapReader, ZeroBytesGiveAnEmptyRaster)
{
    const formats::Raster r = formats::readBitmap({});
    EXPECT_TRUE(r.empty());
    EXPECT_TRUE(r.pixels.empty());
}

// Every prefix of a valid file fails cleanly as cut short (or loads once
// only padding is missing); none reads past the end.
TEST(BitmapReader, EveryPrefixOfAFileFailsAsCutShort)
{
    // A declared file size of 0 (common in old files) leaves the cut to be
    // found by each part of the reader rather than by that one check.
    std::vector<Bmp> files = { valid24(), paletted(4, 3, 2, { P0, P1, P2 }, concat({ row({ 0x12 }), row({ 0x21 }) })),
        rle8({ 4, 1, 0, 0, 0, 4, 1, 0, 1, 0, 0, 1 }) };
    for (Bmp &bmp : files) {
        bmp.fileSize = 0;
        const Bytes file = bmp.bytes();
        for (std::size_t n = 1; n < file.size(); ++n) {
            const std::string got = outcome(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)));
            if (got.rfind("ok", 0) != 0) {
                EXPECT_EQ(got, kShort) << "prefix " << n << " of " << file.size();
            }
        }
    }
}

// A large file is read a piece at a time, never whole: many rows, and one
// row longer than a piece. A file that shrinks while it is read fails as
// cut short.
TEST(BitmapReader, LargeFileIsReadInPieces)
{
    Bmp tall = valid24();
    tall.bitCount = 32;
    tall.width = 1024;
    tall.height = 1024;
    tall.pixels.assign(std::size_t { 4 } * 1024 * 1024, 0);
    for (std::size_t i = 0; i < tall.pixels.size(); ++i)
        tall.pixels[i] = static_cast<std::uint8_t>(i * 7 / 3);
    Bmp wide = valid24();
    wide.width = 400'000;
    wide.height = 2;
    wide.pixels.assign(std::size_t { 1'200'000 } * 2, 0);
    for (std::size_t i = 0; i < wide.pixels.size(); ++i)
        wide.pixels[i] = static_cast<std::uint8_t>(i % 251);
    for (const Bmp *bmp : { &tall, &wide }) {
        const Bytes file = bmp->bytes();
        const PieceSource source(file);
        const formats::Raster inPieces = formats::readBitmap(source);
        EXPECT_EQ(inPieces.pixels, formats::readBitmap(file).pixels);
        EXPECT_LE(source.largestRead, std::size_t { 1 } << 20);
        EXPECT_EQ(outcomeInPieces(file, file.size() / 2), kShort);
    }
}

} // namespace
