#include "tools/demodata/bitmap_variants.h"

#include "formats/raster.h"
#include "tools/imagewrite/image_writer.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace demodata {

using imagewrite::put16;
using imagewrite::put32;

namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;

// Overwrites four bytes already in the vector, lowest byte first: 310 (0x136) becomes 36 01 00 00.
// It doesn't grow the vector, so at + 4 must not exceed its size.
void patch32(std::vector<std::uint8_t> &out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// File header and BITMAPINFOHEADER; sizes are patched in once the pixels
// are written.
void putHeaders(std::vector<std::uint8_t> &out, int width, int height, int bits, std::uint32_t compression,
    std::uint32_t paletteEntries)
{
    out.push_back('B');
    out.push_back('M');
    put32(out, 0); // file size, patched
    put32(out, 0);
    // Offset of the pixel data: file header, info header, then four bytes per table entry. With 16
    // colours that is 14 + 40 + 64 = 118. The count passed in must match what putPalette() writes,
    // or readers start in the wrong place.
    put32(out, 14 + 40 + paletteEntries * 4);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height)); // two's complement when top-down
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(bits));
    put32(out, compression);
    put32(out, 0); // image size, patched
    // Horizontal and vertical resolution in pixels per metre, about 96 dots per inch.
    put32(out, 3780);
    put32(out, 3780);
    // Colours used and colours important. Giving the real count lets the table be shorter than the
    // 256 or 16 entries the bit depth allows.
    put32(out, paletteEntries);
    put32(out, paletteEntries);
}

// Call it last, when the pixel data is complete. Offset 2 follows the letters BM; offset 34 is 14
// bytes of file header plus the 20 bytes of info header before the image size. pixelStart keeps
// headers and colour table out of that second size.
void finish(std::vector<std::uint8_t> &out, std::size_t pixelStart)
{
    patch32(out, 2, static_cast<std::uint32_t>(out.size()));
    patch32(out, 34, static_cast<std::uint32_t>(out.size() - pixelStart));
}

struct Indexed {
    std::vector<std::uint32_t> palette; // 0x00RRGGBB
    std::vector<std::uint8_t> indices; // width * height, rows top-down
};

// Numbers colours in order of first appearance, ignoring the top byte of the pixel. Pixels red,
// blue, red give the palette {red, blue} and the indices 0, 1, 0.
Indexed index(const formats::Raster &image, std::size_t capacity)
{
    std::map<std::uint32_t, std::uint8_t> slots;
    Indexed result;
    result.indices.reserve(image.pixels.size());
    for (std::uint32_t p : image.pixels) {
        const std::uint32_t rgb = p & 0xFFFFFF;
        auto it = slots.find(rgb);
        if (it == slots.end()) {
            // Tested before a new colour is added, so exactly `capacity` colours still fit. At 256
            // the last slot is 255, which is the most a byte index can hold.
            if (result.palette.size() == capacity)
                throw std::invalid_argument("too many colours for a palette bitmap");
            // The palette's size before push_back is the position the new colour is about to take,
            // so these two steps must stay in this order.
            it = slots.emplace(rgb, static_cast<std::uint8_t>(result.palette.size())).first;
            result.palette.push_back(rgb);
        }
        result.indices.push_back(it->second);
    }
    return result;
}

void putPalette(std::vector<std::uint8_t> &out, const std::vector<std::uint32_t> &palette)
{
    for (std::uint32_t rgb : palette)
        put32(out, rgb); // B, G, R, reserved: the same bytes as 0x00RRGGBB little-endian
}

// The negated height tells readers that the first stored row is the top one, so here y counts
// upwards and the rows need no reversing.
std::vector<std::uint8_t> rgb24TopDown(const formats::Raster &image)
{
    std::vector<std::uint8_t> out;
    putHeaders(out, image.width, -image.height, 24, kBiRgb, 0);
    const std::size_t start = out.size();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.pixel(x, y);
            // The format stores blue, green, red, which is lowest byte first for a 0xRRGGBB value.
            out.push_back(static_cast<std::uint8_t>(p));
            out.push_back(static_cast<std::uint8_t>(p >> 8));
            out.push_back(static_cast<std::uint8_t>(p >> 16));
        }
        // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes and one zero. The
        // count runs from `start`, not from the file's beginning, because the 54 header bytes are
        // not a multiple of four themselves.
        while ((out.size() - start) % 4)
            out.push_back(0);
    }
    finish(out, start);
    return out;
}

std::vector<std::uint8_t> palette8(const formats::Raster &image)
{
    const Indexed ix = index(image, 256);
    std::vector<std::uint8_t> out;
    putHeaders(out, image.width, image.height, 8, kBiRgb, static_cast<std::uint32_t>(ix.palette.size()));
    putPalette(out, ix.palette);
    const std::size_t start = out.size();
    // A positive height means bottom row first, while the indices lie top-down, so the rows are
    // taken from the end.
    for (int y = image.height - 1; y >= 0; --y) {
        const auto row = ix.indices.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
        out.insert(out.end(), row, row + image.width);
        while ((out.size() - start) % 4)
            out.push_back(0);
    }
    finish(out, start);
    return out;
}

std::vector<std::uint8_t> palette4(const formats::Raster &image)
{
    const Indexed ix = index(image, 16);
    std::vector<std::uint8_t> out;
    putHeaders(out, image.width, image.height, 4, kBiRgb, static_cast<std::uint32_t>(ix.palette.size()));
    putPalette(out, ix.palette);
    const std::size_t start = out.size();
    for (int y = image.height - 1; y >= 0; --y) {
        const std::uint8_t *row = ix.indices.data() + static_cast<std::size_t>(y) * image.width;
        // Two pixels share a byte, the left one in the high half. An odd width leaves the last low
        // half zero: indices 1 2 3 4 5 become 12 34 50 in hex, plus one padding byte. The capacity
        // of 16 given to index() keeps each index within its four bits.
        for (int x = 0; x < image.width; x += 2) {
            const std::uint8_t high = row[x];
            const std::uint8_t low = x + 1 < image.width ? row[x + 1] : 0;
            out.push_back(static_cast<std::uint8_t>(high << 4 | low));
        }
        while ((out.size() - start) % 4)
            out.push_back(0);
    }
    finish(out, start);
    return out;
}

// BI_RLE8: runs of one index as (count, index); stretches of differing
// indices of three or more as absolute mode (0, count, indices, padded to
// a word); each row ends with (0, 0) and the picture with (0, 1). Rows go
// bottom-up, as RLE bitmaps must.
void encodeRleRow(std::vector<std::uint8_t> &out, const std::uint8_t *row, int width)
{
    // Example: the row 7 7 7 2 3 4 4 becomes (3,7) (1,2) (1,3) (2,4) and the end mark (0,0).
    int x = 0;
    while (x < width) {
        int run = 1;
        // The count is one byte, so a run stops at 255 and the rest starts a new one: 600 equal
        // pixels give 255, 255 and 90.
        while (x + run < width && run < 255 && row[x + run] == row[x])
            ++run;
        if (run >= 2) {
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        // Gather literals until two equal neighbours start a run.
        int literal = 1;
        // Stops just before a pair of equal pixels, so that the next round can write them as a
        // run. The pixel at x is already known to differ from its right neighbour, or to be the
        // last.
        while (x + literal < width && literal < 255
            && !(x + literal + 1 < width && row[x + literal] == row[x + literal + 1]))
            ++literal;
        // After a zero byte, the values 0, 1 and 2 are escape codes (end of row, end of picture,
        // move), so one or two literals can't use absolute mode and go out as runs of length one.
        if (literal < 3) {
            for (int i = 0; i < literal; ++i) {
                out.push_back(1);
                out.push_back(row[x + i]);
            }
        } else {
            out.push_back(0);
            out.push_back(static_cast<std::uint8_t>(literal));
            out.insert(out.end(), row + x, row + x + literal);
            // The padding byte is not included in the count. The other codes are two bytes long,
            // so the parity of the literals alone decides the alignment.
            if (literal % 2)
                out.push_back(0);
        }
        x += literal;
    }
    out.push_back(0);
    out.push_back(0);
}

std::vector<std::uint8_t> rle8(const formats::Raster &image)
{
    const Indexed ix = index(image, 256);
    std::vector<std::uint8_t> out;
    putHeaders(out, image.width, image.height, 8, kBiRle8, static_cast<std::uint32_t>(ix.palette.size()));
    putPalette(out, ix.palette);
    const std::size_t start = out.size();
    for (int y = image.height - 1; y >= 0; --y)
        encodeRleRow(out, ix.indices.data() + static_cast<std::size_t>(y) * image.width, image.width);
    // Follows the last row's own (0,0). Compressed rows need no padding to four bytes, since their
    // ends are marked in the data.
    out.push_back(0);
    out.push_back(1);
    finish(out, start);
    return out;
}

} // namespace

const char *bitmapVariantName(BitmapVariant variant)
{
    switch (variant) {
    case BitmapVariant::Rgb24BottomUp:
        return "24-bit";
    case BitmapVariant::Rgb24TopDown:
        return "24-bit top-down";
    case BitmapVariant::Palette8:
        return "8-bit";
    case BitmapVariant::Rle8:
        return "RLE8";
    case BitmapVariant::Palette4:
        return "4-bit";
    }
    // Reached only by a value outside the enumerators. writeBitmap() throws for such a value
    // instead.
    return "?";
}

// std::invalid_argument can come from here for an unknown variant, or from index() for a picture
// with too many colours.
std::vector<std::uint8_t> writeBitmap(const formats::Raster &image, BitmapVariant variant)
{
    switch (variant) {
    case BitmapVariant::Rgb24BottomUp:
        return imagewrite::bmp24(image);
    case BitmapVariant::Rgb24TopDown:
        return rgb24TopDown(image);
    case BitmapVariant::Palette8:
        return palette8(image);
    case BitmapVariant::Rle8:
        return rle8(image);
    case BitmapVariant::Palette4:
        return palette4(image);
    }
    throw std::invalid_argument("unknown bitmap variant");
}

} // namespace demodata
