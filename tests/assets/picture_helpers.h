#pragma once

// Small helpers shared by the asset tests: decoding through our readers and
// comparing colours.

#include "assets/assets.h"
#include "formats/bmp_reader.h"
#include "formats/jpeg_reader.h"
#include "formats/raster.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>

struct Rgb {
    // Signed and wider than a byte, so channel differences can go below zero before their absolute
    // value is taken.
    int r, g, b;
    bool operator==(const Rgb &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const Rgb &c)
{
    return out << "RGB(" << c.r << "," << c.g << "," << c.b << ")";
}

inline Rgb rgbAt(const formats::Raster &picture, int x, int y)
{
    // The top byte is dropped: 0xFFCC0000 becomes { 204, 0, 0 }.
    const std::uint32_t p = picture.pixel(x, y);
    return { int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF) };
}

// The largest channel difference.
inline int colourDistance(Rgb a, Rgb b)
{
    return std::max({ std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b) });
}

inline constexpr Rgb kWhite { 255, 255, 255 };

inline formats::Raster decodeBitmapAsset(assets::Asset asset)
{
    return formats::readBitmap(assets::assetFile(asset).bytes);
}

inline formats::Raster decodeJpegAsset(assets::Asset asset)
{
    return formats::decodeJpeg(assets::assetFile(asset).bytes);
}
