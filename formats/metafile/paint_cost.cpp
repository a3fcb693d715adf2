#include "formats/metafile/paint_cost.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace formats {
namespace {

// What one join of a pen wider than a pixel costs the painter, in filled
// pixels' worth: the stroker's round join and the outline it adds to the
// rasterizer come to a few hundred pixels, and more with the pen's width.
constexpr double kJoinBase = 512;
constexpr double kJoinPerPenPixel = 16;

double joinCost(const PaintSize &size, double pen)
{
    return size.joins && pen > 1 ? kJoinBase + kJoinPerPenPixel * pen : 0;
}

// What stroking one segment costs. A pen no wider than a device pixel is
// drawn by the painter's line path, which clips the line to the picture, so
// no more than the picture's perimeter is charged; a wider pen's outline is
// filled, and the rasterizer walks the whole of it however far it runs
// outside the picture.
double segmentCost(double length, double pen, double widest)
{
    return pen * (pen > 1 ? length : std::min(length, widest));
}

// Accumulates a polyline's stroke into `cost`, and its box.
void addStroke(double &cost, std::span<const MetaPoint> pts, double pen, double widest, const PaintSize &size,
    double &l, double &t, double &r, double &b)
{
    const double sx = size.scaleX, sy = size.scaleY;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const MetaPoint p { pts[i].x * sx, pts[i].y * sy };
        const MetaPoint q { pts[i - 1].x * sx, pts[i - 1].y * sy };
        cost += segmentCost(std::hypot(p.x - q.x, p.y - q.y), pen, widest);
        l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    }
}

} // namespace

double penWidthAt(const MetaCommand &c, const PaintSize &size)
{
    if (c.pen.style == MetaPen::Null)
        return 0;
    const double widestModel = 2 * (size.width / size.scaleX + size.height / size.scaleY);
    return std::clamp(c.pen.width, 1.0, widestModel) * std::max(size.scaleX, size.scaleY);
}

double paintCost(const MetaCommand &c, const PaintSize &size, const std::vector<std::vector<MetaPoint>> *outline)
{
    const double w = size.width, h = size.height;
    const double sx = size.scaleX, sy = size.scaleY;
    const double widest = 2 * (w + h); // what the painter allows a pen or a letter
    auto clippedArea = [&](double l, double t, double r, double b) {
        const double cw = std::min(r, w) - std::max(l, 0.0);
        const double ch = std::min(b, h) - std::max(t, 0.0);
        return cw > 0 && ch > 0 ? cw * ch : 0.0;
    };
    const double pen = penWidthAt(c, size);
    double cost = 16 + 4 * double(c.points.size());
    if (!c.points.empty()) {
        double l = c.points[0].x * sx, t = c.points[0].y * sy, r = l, b = t;
        if (outline) {
            cost = 16;
            for (const auto &part : *outline) {
                cost += (4 + joinCost(size, pen)) * double(part.size());
                addStroke(cost, part, pen, widest, size, l, t, r, b);
            }
        } else {
            cost += joinCost(size, pen) * double(c.points.size());
            addStroke(cost, c.points, pen, widest, size, l, t, r, b);
        }
        if (!c.brush.null && (c.kind == MetaCommand::Polygon || c.kind == MetaCommand::PolyPolygon))
            cost += clippedArea(l, t, r, b);
    }
    switch (c.kind) {
    case MetaCommand::Rectangle:
    case MetaCommand::RoundRect:
    case MetaCommand::Ellipse:
    case MetaCommand::FillRect:
    case MetaCommand::Bitmap:
        cost += clippedArea(
            c.topLeft.x * sx - pen, c.topLeft.y * sy - pen, c.bottomRight.x * sx + pen, c.bottomRight.y * sy + pen);
        break;
    case MetaCommand::Text: {
        const double widestModel = 2 * (w / sx + h / sy);
        const double letter = std::clamp(std::abs(c.font.height), 16.0, widestModel) * sy;
        cost += std::min(double(c.text.size()) * letter * letter, 4 * w * h) + double(c.text.size());
        break;
    }
    default:
        break;
    }
    return cost;
}

double paintBudget(const PaintSize &size)
{
    return std::clamp(kMetafilePaintPerPixel * size.width * size.height, kMinMetafilePaint, kMaxMetafilePaint);
}

std::optional<std::vector<std::vector<MetaPoint>>> mergeToDevicePixels(
    std::span<const MetaPoint> line, const PaintSize &size, double pen, bool dropRepeats, double maxWork)
{
    const double sx = size.scaleX, sy = size.scaleY;
    const double widest = 2 * (size.width + size.height);
    using Cell = std::array<std::int64_t, 2>;
    // Points far outside any picture share the cells at its edge.
    auto cellOf = [&](MetaPoint p) {
        constexpr double kFar = 1e12;
        return Cell { static_cast<std::int64_t>(std::floor(std::clamp(p.x * sx, -kFar, kFar))),
            static_cast<std::int64_t>(std::floor(std::clamp(p.y * sy, -kFar, kFar))) };
    };
    struct SegmentHash {
        std::size_t operator()(const std::array<std::int64_t, 4> &s) const
        {
            std::uint64_t h = 0x9E3779B97F4A7C15u;
            for (std::int64_t v : s)
                h = (h ^ static_cast<std::uint64_t>(v)) * 0xFF51AFD7ED558CCDu;
            return static_cast<std::size_t>(h ^ (h >> 32));
        }
    };
    std::unordered_set<std::array<std::int64_t, 4>, SegmentHash> joined;

    std::vector<std::vector<MetaPoint>> parts;
    if (line.empty())
        return parts;
    double work = 0;
    const double perPoint = 4 + joinCost(size, pen);
    // A part's first point is charged with its second: a lone point is
    // never drawn.
    auto keep = [&](std::vector<MetaPoint> &part, MetaPoint p) {
        if (!part.empty()) {
            const MetaPoint q = part.back();
            work += segmentCost(std::hypot((p.x - q.x) * sx, (p.y - q.y) * sy), pen, widest) + perPoint;
            if (part.size() == 1)
                work += perPoint;
        }
        part.push_back(p);
    };
    std::vector<MetaPoint> part;
    keep(part, line[0]);
    Cell last = cellOf(line[0]);
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Cell cell = cellOf(line[i]);
        if (cell == last)
            continue;
        const Cell from = last;
        last = cell;
        if (dropRepeats) {
            const auto [a, b] = std::minmax(from, cell);
            if (!joined.insert({ a[0], a[1], b[0], b[1] }).second) {
                if (part.size() >= 2)
                    parts.push_back(std::move(part));
                part.clear();
                keep(part, line[i]);
                continue;
            }
        }
        keep(part, line[i]);
        if (work > maxWork)
            return std::nullopt;
    }
    const MetaPoint end = line.back();
    if (part.back().x != end.x || part.back().y != end.y || (part.size() < 2 && parts.empty()))
        keep(part, end);
    if (part.size() >= 2)
        parts.push_back(std::move(part));
    if (work > maxWork)
        return std::nullopt;
    return parts;
}

} // namespace formats
