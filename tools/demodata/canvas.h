#pragma once

// A small painter over a Raster for the generated pictures: filled shapes
// in pixel coordinates (doubles, pixel centres at +0.5), straight alpha,
// and an optional left-to-right shading that gives walls and domes some
// volume. Sampling is one point per pixel: the pictures are shown scaled
// down, and the arms must keep flat tinctures for their palettes.

#include "formats/raster.h"

#include <cstdint>
#include <functional>
#include <span>

namespace demodata {

struct Point {
    double x = 0;
    double y = 0;
};

// 0x00RRGGBB helpers.
std::uint32_t rgb(int r, int g, int b);
std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t); // t = 0 gives a
std::uint32_t scale(std::uint32_t c, double factor); // brightness, clamped

class Canvas {
public:
    Canvas(int width, int height, std::uint32_t fill);

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    formats::Raster &raster() { return image_; }
    formats::Raster take() { return std::move(image_); }

    void blend(int x, int y, std::uint32_t color, double alpha);

    // shade: brightness change from the left edge to the right one
    // (-0.3: the right side 30% darker).
    void fillRect(double x0, double y0, double x1, double y1, std::uint32_t color, double alpha = 1, double shade = 0);
    void fillEllipse(
        double cx, double cy, double rx, double ry, std::uint32_t color, double alpha = 1, double shade = 0);
    // Alpha falls off smoothly towards the rim: clouds, haze, the sun's glow.
    void fillSoftEllipse(double cx, double cy, double rx, double ry, std::uint32_t color, double alpha);
    void fillPolygon(std::span<const Point> points, std::uint32_t color, double alpha = 1);
    // A shape symmetric about cx between yBottom and yTop (yTop < yBottom);
    // halfWidth(t) gives its half width at height t (0 bottom, 1 top).
    void fillProfile(double cx, double yBottom, double yTop, const std::function<double(double)> &halfWidth,
        std::uint32_t color, double shade = 0);

private:
    formats::Raster image_;
};

} // namespace demodata
