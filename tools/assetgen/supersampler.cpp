/*
 * Draws a shape by averaging an n x n grid of samples in each pixel, with white standing in for
 * every sample the shape misses. Pixels without a hit keep the opaque white laid down at the
 * start. A pixel with at least one hit is moved off white if rounding would have returned it
 * there.
 */
#include "tools/assetgen/supersampler.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

std::uint32_t packRgb(int r, int g, int b)
{
    // Channels must already lie in 0..255, as nothing is masked here and a larger value would
    // spill into its neighbour.
    return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8)
        | static_cast<std::uint32_t>(b);
}

namespace {

int level(double v)
{
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

} // namespace

formats::Raster supersample(int width, int height, int n, const std::function<bool(double, double, Rgb &)> &shade)
{
    formats::Raster out;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<std::size_t>(width) * height, packRgb(255, 255, 255));
    const double step = 1.0 / n;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double r = 0, g = 0, b = 0;
            int inked = 0;
            Rgb lastInk;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    Rgb ink;
                    if (shade(x + (sx + 0.5) * step, y + (sy + 0.5) * step, ink)) {
                        ++inked;
                        lastInk = ink;
                    } else {
                        // Discards whatever `shade` may have written before it returned false.
                        ink = kWhite;
                    }
                    r += ink.r;
                    g += ink.g;
                    b += ink.b;
                }
            }
            if (inked == 0)
                continue;
            const double samples = n * n;
            int pr = level(r / samples), pg = level(g / samples), pb = level(b / samples);
            // For example, with n = 16 a single hit by ink (200, 200, 200) averages 254.79, which
            // rounds back to 255.
            if (pr == 255 && pg == 255 && pb == 255) {
                // A faint edge still has to be drawn; move one level towards the ink.
                if (lastInk.r < 255)
                    pr = 254;
                if (lastInk.g < 255)
                    pg = 254;
                if (lastInk.b < 255)
                    pb = 254;
                // Reached when the ink itself is white.
                if (pr == 255 && pg == 255 && pb == 255)
                    pb = 254;
            }
            out.pixels[static_cast<std::size_t>(y) * width + x] = packRgb(pr, pg, pb);
        }
    }
    return out;
}

} // namespace assetgen
