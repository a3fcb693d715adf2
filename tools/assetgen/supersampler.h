#pragma once

// Anti-aliasing for the small transparent bitmaps. Their white ground is
// the transparency key, so an edge pixel that is only touched by a shape must
// never come out exactly white: we integrate coverage ourselves instead of
// trusting a rasteriser's rounding.

#include "formats/raster.h"

#include <cstdint>
#include <functional>

namespace assetgen {

struct Rgb {
    double r = 255;
    double g = 255;
    double b = 255;
};

inline constexpr Rgb kWhite { 255, 255, 255 };

// Paints a picture of width x height on white. `shade` is asked for the ink
// at a point in picture coordinates (pixel (x, y) is the square [x, x+1) x
// [y, y+1)); it returns false where the point is ground. Each pixel is the
// mean over n x n sample points; a pixel with any ink differs from white.
formats::Raster supersample(
    int width, int height, int n, const std::function<bool(double x, double y, Rgb &ink)> &shade);

// Packs a colour as the raster's 0xFFRRGGBB.
std::uint32_t packRgb(int r, int g, int b);

} // namespace assetgen
