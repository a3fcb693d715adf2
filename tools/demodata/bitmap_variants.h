#pragma once

// The bitmap layouts the coats of arms are written in besides the classic
// 24-bit one, so the brochure's bitmap reader sees the kinds of files that
// paint programs and scanners actually leave behind.

#include <cstdint>
#include <vector>

namespace formats {
struct Raster;
}

namespace demodata {

enum class BitmapVariant {
    Rgb24BottomUp, // the classic layout (imagewrite::bmp24)
    Rgb24TopDown, // negative height, rows top-down
    Palette8, // 8 bits per pixel, colour table, uncompressed
    Rle8, // 8 bits per pixel, BI_RLE8
    Palette4, // 4 bits per pixel, 16-entry colour table
};

const char *bitmapVariantName(BitmapVariant variant);

// The picture as a complete .bmp file. The palette layouts take the
// picture's own colours; more distinct colours than the table holds throws
// std::invalid_argument (the arms are drawn in flat tinctures).
std::vector<std::uint8_t> writeBitmap(const formats::Raster &image, BitmapVariant variant);

} // namespace demodata
