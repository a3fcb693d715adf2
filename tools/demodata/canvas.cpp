/*
 * Paints filled shapes into a raster whose pixels are kept opaque. Each shape works out which
 * pixel centres it covers, clips them to the image and passes them to blend(), which does the
 * actual writing. Spans are half open: both edges are rounded by the same rule, so shapes that
 * share an edge neither overlap nor leave a gap. Shading scales the colour by horizontal position
 * before it is blended.
 */
#include "tools/demodata/canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace demodata {

namespace {

int channel(std::uint32_t c, int shift)
{
    return static_cast<int>((c >> shift) & 0xFF);
}

// Clamping comes first, then adding 0.5 makes the cast round to nearest: 124.6 gives 125, 300
// gives 255, -3 gives 0.
int clampByte(double v)
{
    return static_cast<int>(std::clamp(v, 0.0, 255.0) + 0.5);
}

// Shading factor at horizontal position x within [x0, x1].
double shadeAt(double x, double x0, double x1, double shade)
{
    // Also keeps a zero-width span from dividing by zero. With shade -0.3, the middle of the span
    // gets 1 - 0.15 = 0.85.
    if (shade == 0 || x1 <= x0)
        return 1;
    return 1 + shade * ((x - x0) / (x1 - x0));
}

} // namespace

std::uint32_t rgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(std::clamp(r, 0, 255)) << 16
        | static_cast<std::uint32_t>(std::clamp(g, 0, 255)) << 8 | static_cast<std::uint32_t>(std::clamp(b, 0, 255));
}

// Works per channel: from 100 to 200 with t = 0.25 gives 125. The top byte of both colours is
// dropped.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t)
{
    auto m = [&](int shift) { return clampByte(channel(a, shift) + (channel(b, shift) - channel(a, shift)) * t); };
    return rgb(m(16), m(8), m(0));
}

// Channels saturate one by one, so brightening can shift the hue: at factor 1.5 a channel of 200
// stops at 255 while one of 100 reaches 150.
std::uint32_t scale(std::uint32_t c, double factor)
{
    if (factor == 1)
        return c & 0xFFFFFF;
    return rgb(
        clampByte(channel(c, 16) * factor), clampByte(channel(c, 8) * factor), clampByte(channel(c, 0) * factor));
}

Canvas::Canvas(int width, int height, std::uint32_t fill)
{
    image_.width = width;
    image_.height = height;
    image_.pixels.assign(static_cast<std::size_t>(width) * height, 0xFF000000u | fill);
}

// Points outside the image are ignored, so callers may pass any coordinates.
void Canvas::blend(int x, int y, std::uint32_t color, double alpha)
{
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height || alpha <= 0)
        return;
    std::uint32_t &p = image_.pixels[static_cast<std::size_t>(y) * image_.width + x];
    // Full alpha stores the colour exactly, without rounding. Otherwise it mixes with what is
    // there, so overlaps add up: two layers at 0.5 cover 75%.
    p = 0xFF000000u | (alpha >= 1 ? color & 0xFFFFFF : mix(p, color, alpha));
}

void Canvas::fillRect(double x0, double y0, double x1, double y1, std::uint32_t color, double alpha, double shade)
{
    // First column whose centre is at or right of x0. From 2 to 5 covers columns 2, 3 and 4; a
    // neighbour that begins at 5 starts with column 5.
    const int xa = std::max(0, static_cast<int>(std::ceil(x0 - 0.5)));
    const int xb = std::min(image_.width, static_cast<int>(std::ceil(x1 - 0.5)));
    const int ya = std::max(0, static_cast<int>(std::ceil(y0 - 0.5)));
    const int yb = std::min(image_.height, static_cast<int>(std::ceil(y1 - 0.5)));
    for (int x = xa; x < xb; ++x) {
        // Shading depends on x only, hence one colour per column. It uses the unclipped edges, so
        // a shape partly off the image keeps its gradient.
        const std::uint32_t c = scale(color, shadeAt(x + 0.5, x0, x1, shade));
        for (int y = ya; y < yb; ++y)
            blend(x, y, c, alpha);
    }
}

void Canvas::fillEllipse(double cx, double cy, double rx, double ry, std::uint32_t color, double alpha, double shade)
{
    if (rx <= 0 || ry <= 0)
        return;
    const int ya = std::max(0, static_cast<int>(std::floor(cy - ry)));
    const int yb = std::min(image_.height - 1, static_cast<int>(std::ceil(cy + ry)));
    for (int y = ya; y <= yb; ++y) {
        const double dy = (y + 0.5 - cy) / ry;
        // The row range is rounded outwards, so its end rows can have centres outside the ellipse;
        // the square root below would then get a negative number.
        if (dy * dy > 1)
            continue;
        const double half = rx * std::sqrt(1 - dy * dy);
        const int xa = std::max(0, static_cast<int>(std::ceil(cx - half - 0.5)));
        const int xb = std::min(image_.width, static_cast<int>(std::ceil(cx + half - 0.5)));
        // The shading spans the full width of the ellipse, not this row's, so equal columns get
        // equal brightness.
        for (int x = xa; x < xb; ++x)
            blend(x, y, scale(color, shadeAt(x + 0.5, cx - rx, cx + rx, shade)), alpha);
    }
}

void Canvas::fillSoftEllipse(double cx, double cy, double rx, double ry, std::uint32_t color, double alpha)
{
    if (rx <= 0 || ry <= 0)
        return;
    const int ya = std::max(0, static_cast<int>(std::floor(cy - ry)));
    const int yb = std::min(image_.height - 1, static_cast<int>(std::ceil(cy + ry)));
    const int xa = std::max(0, static_cast<int>(std::floor(cx - rx)));
    const int xb = std::min(image_.width - 1, static_cast<int>(std::ceil(cx + rx)));
    for (int y = ya; y <= yb; ++y) {
        const double dy = (y + 0.5 - cy) / ry;
        for (int x = xa; x <= xb; ++x) {
            const double dx = (x + 0.5 - cx) / rx;
            const double d = dx * dx + dy * dy;
            // d is the squared distance from the centre, 1 at the rim. Halfway out d = 0.25, so
            // 0.5625 of alpha remains; it reaches zero at the rim without a visible edge.
            if (d < 1)
                blend(x, y, color, alpha * (1 - d) * (1 - d));
        }
    }
}

void Canvas::fillPolygon(std::span<const Point> points, std::uint32_t color, double alpha)
{
    if (points.size() < 3)
        return;
    double top = points[0].y, bottom = points[0].y;
    for (const Point &p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const int ya = std::max(0, static_cast<int>(std::floor(top)));
    const int yb = std::min(image_.height - 1, static_cast<int>(std::ceil(bottom)));
    std::vector<double> crossings;
    for (int y = ya; y <= yb; ++y) {
        const double sy = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point &a = points[i];
            const Point &b = points[(i + 1) % points.size()];
            // Counts an edge only when its ends lie on different sides of the sample line, a point
            // on the line belonging to the upper side. A vertex shared by two descending edges
            // thus counts once, and horizontal edges drop out before the division.
            if ((a.y <= sy) != (b.y <= sy))
                crossings.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(crossings.begin(), crossings.end());
        // Fills between the first and second crossing, the third and fourth, and so on: the
        // even-odd rule, which leaves doubly covered areas empty. It needs the crossings sorted.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const int xa = std::max(0, static_cast<int>(std::ceil(crossings[i] - 0.5)));
            const int xb = std::min(image_.width, static_cast<int>(std::ceil(crossings[i + 1] - 0.5)));
            for (int x = xa; x < xb; ++x)
                blend(x, y, color, alpha);
        }
    }
}

void Canvas::fillProfile(double cx, double yBottom, double yTop, const std::function<double(double)> &halfWidth,
    std::uint32_t color, double shade)
{
    if (yBottom <= yTop)
        return;
    const int ya = std::max(0, static_cast<int>(std::floor(yTop)));
    const int yb = std::min(image_.height - 1, static_cast<int>(std::ceil(yBottom)));
    // Sampled at 33 heights and used only as the span of the shading; the outline calls halfWidth
    // for each row.
    double widest = 0;
    for (int i = 0; i <= 32; ++i)
        widest = std::max(widest, halfWidth(i / 32.0));
    for (int y = ya; y <= yb; ++y) {
        // y grows downwards but t grows upwards: with yBottom 100 and yTop 50, row 74 gives 25.5 /
        // 50 = 0.51.
        const double t = (yBottom - (y + 0.5)) / (yBottom - yTop);
        if (t < 0 || t > 1)
            continue;
        const double half = halfWidth(t);
        const int xa = std::max(0, static_cast<int>(std::ceil(cx - half - 0.5)));
        const int xb = std::min(image_.width, static_cast<int>(std::ceil(cx + half - 0.5)));
        for (int x = xa; x < xb; ++x)
            blend(x, y, scale(color, shadeAt(x + 0.5, cx - widest, cx + widest, shade)), 1);
    }
}

} // namespace demodata
