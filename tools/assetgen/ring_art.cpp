#include "tools/assetgen/ring_art.h"

#include "tools/assetgen/supersampler.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Pixel (x, y) covers [x, x+1) x [y, y+1); centres below are in those units.

// The ring's stroke middle: the markers on the main window are placed on
// this ellipse (window centre (210,119) with the picture at (31,60)).
constexpr double kRingCx = 179, kRingCy = 59, kRingA = 175, kRingB = 55;
constexpr double kRingHalfWidth = 1.5; // 2 px solid plus a soft edge each side
constexpr Rgb kRingRed { 204, 0, 0 };

constexpr Rgb kDiscBlue { 51, 51, 153 };
constexpr Rgb kDiscCyan { 51, 255, 255 };
constexpr Rgb kDiscRim { 102, 0, 102 };
constexpr double kDiscRimWidth = 3;

constexpr Rgb kMarkerGreen { 0, 255, 51 };
constexpr Rgb kMarkerRim { 102, 51, 0 };

// Distance from a point to an axis-aligned ellipse centred at the origin
// (iterative closest point on the quarter arc; converges in a few steps even
// for this flat ellipse).
double distanceToEllipse(double px, double py, double a, double b)
{
    px = std::abs(px);
    py = std::abs(py);
    double tx = 0.70710678, ty = 0.70710678;
    for (int i = 0; i < 8; ++i) {
        const double x = a * tx, y = b * ty;
        const double ex = (a * a - b * b) * tx * tx * tx / a;
        const double ey = (b * b - a * a) * ty * ty * ty / b;
        const double rx = x - ex, ry = y - ey;
        const double qx = px - ex, qy = py - ey;
        const double r = std::hypot(rx, ry), q = std::hypot(qx, qy);
        tx = std::clamp((qx * r / q + ex) / a, 0.0, 1.0);
        ty = std::clamp((qy * r / q + ey) / b, 0.0, 1.0);
        const double t = std::hypot(tx, ty);
        tx /= t;
        ty /= t;
    }
    return std::hypot(px - a * tx, py - b * ty);
}

formats::Raster drawDisc(int size, double cx, double cy, double radius, Rgb fill)
{
    return supersample(size, size, 16, [=](double x, double y, Rgb &ink) {
        const double r = std::hypot(x - cx, y - cy);
        if (r >= radius)
            return false;
        ink = r >= radius - kDiscRimWidth ? kDiscRim : fill;
        return true;
    });
}

} // namespace

formats::Raster drawGradientBackground()
{
    constexpr int width = 760, height = 392;
    constexpr int left[3] = { 125, 247, 247 };
    constexpr int right[3] = { 81, 54, 218 };
    formats::Raster out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int x = 0; x < width; ++x) {
        int c[3];
        for (int i = 0; i < 3; ++i) {
            // No ties can occur (759 is odd), so plain rounding is exact.
            c[i] = static_cast<int>(std::lround(left[i] + (right[i] - left[i]) * static_cast<double>(x) / (width - 1)));
        }
        const std::uint32_t p = packRgb(c[0], c[1], c[2]);
        for (int y = 0; y < height; ++y)
            out.pixels[static_cast<std::size_t>(y) * width + x] = p;
    }
    return out;
}

formats::Raster drawRingEllipse()
{
    return supersample(357, 117, 16, [](double x, double y, Rgb &ink) {
        const double dx = x - kRingCx, dy = y - kRingCy;
        // Cheap reject far from the curve before the exact distance.
        const double f = std::hypot(dx / kRingA, dy / kRingB);
        if (f < 0.8 || f > 1.2)
            return false;
        if (distanceToEllipse(dx, dy, kRingA, kRingB) >= kRingHalfWidth)
            return false;
        ink = kRingRed;
        return true;
    });
}

// Resting and lit discs meet at window point (48.5,118) within half a pixel:
// the resting control sits at (26,96), the lit one a pixel further right and
// down at (27,97), so the lit disc lies about a pixel further up-left in its
// picture. The resting disc is half a pixel larger and slightly to the right,
// so its rim peeks out at the top and right in the lit state.
formats::Raster drawMoscowDisc()
{
    return drawDisc(45, 22.6, 22.0, 20.0, kDiscBlue);
}

formats::Raster drawMoscowDiscLit()
{
    return drawDisc(45, 21.5, 21.3, 19.5, kDiscCyan);
}

formats::Raster drawTownMarker()
{
    // Columns 1..18, rows 1..17: a disc a little flatter than round; the last
    // two columns and rows stay white (the control shows only 20 x 20).
    constexpr double cx = 10, cy = 9.5, rx = 9, ry = 8.5, rim = 1.5;
    return supersample(21, 20, 16, [=](double x, double y, Rgb &ink) {
        const double f = std::hypot((x - cx) / rx, (y - cy) / ry);
        if (f >= 1)
            return false;
        // Rim thickness measured along the radius, roughly constant in pixels.
        const double inner = 1 - rim / ((rx + ry) / 2);
        ink = f >= inner ? kMarkerRim : kMarkerGreen;
        return true;
    });
}

} // namespace assetgen
