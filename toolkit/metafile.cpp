#include "toolkit/metafile.h"

#include "formats/metafile/metafile_reader.h"
#include "formats/metafile/paint_cost.h"
#include "rtl/exceptions.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace vcl {

namespace {

using formats::MetaCommand;

QColor rgb(std::uint32_t c)
{
    return QColor::fromRgb(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF);
}

// Limits that keep a hostile file's drawing work in proportion to the
// picture: no pen or letter wider than the picture needs, strokes painted in
// short runs, and only the letters that can show.
struct Limits {
    double coveringLength = 0; // a length beyond which everything visible is covered
    QRectF visible;
    // The pixels drawn, and whether wide strokes are drawn with their points
    // merged to device pixels (see limitsForDrawing).
    formats::PaintSize device;
    bool mergeWideStrokes = false;
};

constexpr qsizetype kStrokeRun = 1024;
constexpr int kMaxLettersShown = 4096;

QPen penOf(const formats::MetaPen &p, const Limits &limits)
{
    if (p.style == formats::MetaPen::Null)
        return Qt::NoPen;
    static constexpr Qt::PenStyle styles[]
        = { Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine };
    // Width 0 is the one-pixel pen.
    const double width = std::clamp(p.width, 1.0, limits.coveringLength);
    return QPen(rgb(p.color), width, styles[p.style], Qt::RoundCap, Qt::RoundJoin);
}

QBrush brushOf(const formats::MetaBrush &b)
{
    return b.null ? QBrush(Qt::NoBrush) : QBrush(rgb(b.color));
}

QPolygonF polygon(std::span<const formats::MetaPoint> pts)
{
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(pts.size()));
    for (const formats::MetaPoint &pt : pts)
        poly.append(QPointF(pt.x, pt.y));
    return poly;
}

// A long line stroked in runs that share their end points: the stroker's
// work on one huge self-crossing outline grows far faster than its length.
void strokeRuns(QPainter &p, const QPolygonF &all)
{
    for (qsizetype from = 0; from + 1 < all.size(); from += kStrokeRun - 1)
        p.drawPolyline(all.constData() + from, static_cast<int>(std::min(kStrokeRun, all.size() - from)));
}

bool solid(const QPainter &p)
{
    return p.pen().style() == Qt::SolidLine;
}

void strokeLine(QPainter &p, std::span<const formats::MetaPoint> pts, bool closed, const Limits &limits)
{
    if (p.pen().style() == Qt::NoPen || pts.size() < 2)
        return;
    QPolygonF all = polygon(pts);
    if (closed)
        all.append(all.front());
    // Lines no wider than a device pixel take the painter's linear path
    // whatever their length.
    const double pen = p.pen().widthF() * std::max(limits.device.scaleX, limits.device.scaleY);
    if (pen <= 1) {
        p.drawPolyline(all);
        return;
    }
    if (!limits.mergeWideStrokes) {
        strokeRuns(p, all);
        return;
    }
    std::vector<formats::MetaPoint> line(pts.begin(), pts.end());
    if (closed)
        line.push_back(pts.front());
    const auto parts = formats::mergeToDevicePixels(line, limits.device, pen, solid(p));
    for (const auto &part : parts.value())
        strokeRuns(p, polygon(part));
}

QRectF boxOf(const MetaCommand &c)
{
    return QRectF(QPointF(c.topLeft.x, c.topLeft.y), QPointF(c.bottomRight.x, c.bottomRight.y));
}

QFont fontOf(const formats::MetaFont &f, const Limits &limits)
{
    QFont font(QString::fromStdString(f.face));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight, 100, 900)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    // Negative heights give the characters' height, positive ones the
    // cell's.
    constexpr double kDefaultCell = 16;
    const double wanted = std::clamp(f.height == 0 ? kDefaultCell : std::abs(f.height), 1.0, limits.coveringLength);
    font.setPixelSize(std::max(1, qRound(wanted)));
    if (f.height >= 0) {
        const double cell = QFontMetricsF(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, qRound(std::min(limits.coveringLength, wanted * wanted / cell))));
    }
    return font;
}

void drawText(QPainter &p, const MetaCommand &c, const Limits &limits)
{
    const QFont font = fontOf(c.font, limits);
    const QFontMetricsF fm(font);
    const QString text = QString::fromStdString(c.text);
    const double width = fm.horizontalAdvance(text);
    double x = c.at.x;
    if ((c.textAlign & formats::kAlignCenter) == formats::kAlignCenter)
        x -= width / 2;
    else if (c.textAlign & formats::kAlignRight)
        x -= width;
    double baseline = c.at.y + fm.ascent();
    if ((c.textAlign & formats::kAlignBaseline) == formats::kAlignBaseline)
        baseline = c.at.y;
    else if (c.textAlign & formats::kAlignBottom)
        baseline = c.at.y - fm.descent();
    if (baseline - fm.ascent() > limits.visible.bottom() || baseline + fm.descent() < limits.visible.top())
        return;

    // Only the letters that reach into the picture are laid out and drawn.
    const double margin = fm.maxWidth() + fm.height();
    qsizetype first = 0;
    double left = x;
    while (first < text.size() && left + margin < limits.visible.left()) {
        const qsizetype n = text[first].isHighSurrogate() && first + 1 < text.size() ? 2 : 1;
        left += fm.horizontalAdvance(text.mid(first, n));
        first += n;
    }
    qsizetype last = first;
    double right = left;
    int letters = 0;
    while (last < text.size() && right - margin < limits.visible.right() && letters < kMaxLettersShown) {
        const qsizetype n = text[last].isHighSurrogate() && last + 1 < text.size() ? 2 : 1;
        right += fm.horizontalAdvance(text.mid(last, n));
        last += n;
        ++letters;
    }
    if (last <= first)
        return;
    if (c.opaque)
        p.fillRect(QRectF(left, baseline - fm.ascent(), right - left, fm.ascent() + fm.descent()), rgb(c.bkColor));
    p.setFont(font);
    p.setPen(rgb(c.textColor));
    p.drawText(QPointF(left, baseline), text.mid(first, last - first));
}

void drawBitmap(QPainter &p, const MetaCommand &c)
{
    const formats::Raster &r = *c.bitmap;
    const QImage image(reinterpret_cast<const uchar *>(r.pixels.data()), r.width, r.height, r.width * 4,
        r.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    p.drawImage(boxOf(c), image, QRectF(c.srcX, c.srcY, c.srcWidth, c.srcHeight));
}

void play(QPainter &p, const MetaCommand &c, const Limits &limits)
{
    p.setPen(penOf(c.pen, limits));
    p.setBrush(brushOf(c.brush));
    const Qt::FillRule rule = c.winding ? Qt::WindingFill : Qt::OddEvenFill;
    switch (c.kind) {
    case MetaCommand::Polygon: {
        const QPen pen = p.pen();
        p.setPen(Qt::NoPen);
        if (p.brush().style() != Qt::NoBrush)
            p.drawPolygon(polygon(c.points), rule);
        p.setPen(pen);
        strokeLine(p, c.points, true, limits);
        break;
    }
    case MetaCommand::Polyline:
        strokeLine(p, c.points, false, limits);
        break;
    case MetaCommand::PolyPolygon:
    case MetaCommand::PolyPolyline: {
        // The parts are filled as one polygon that returns to a common point
        // after each: the bridges, crossed once each way, cancel out under
        // both fill rules, and the painter's polygon path stays linear.
        QPolygonF area;
        std::vector<std::span<const formats::MetaPoint>> parts;
        std::size_t from = 0;
        for (std::uint32_t n : c.counts) {
            const auto part = std::span(c.points).subspan(from, n);
            from += n;
            if (part.empty())
                continue;
            if (c.kind == MetaCommand::PolyPolyline) {
                strokeLine(p, part, false, limits);
                continue;
            }
            const QPolygonF outline = polygon(part);
            const QPointF anchor = area.isEmpty() ? outline.front() : area.front();
            area += outline;
            area << outline.front() << anchor;
            parts.push_back(part);
        }
        if (c.kind == MetaCommand::PolyPolygon) {
            const QPen pen = p.pen();
            p.setPen(Qt::NoPen);
            if (p.brush().style() != Qt::NoBrush)
                p.drawPolygon(area, rule);
            p.setPen(pen);
            for (const auto part : parts)
                strokeLine(p, part, true, limits);
        }
        break;
    }
    case MetaCommand::Bezier: {
        if (p.pen().style() == Qt::NoPen)
            break;
        for (std::size_t start = 0; start + 3 < c.points.size(); start += 3 * kStrokeRun) {
            QPainterPath path(QPointF(c.points[start].x, c.points[start].y));
            for (std::size_t i = start + 1; i + 2 < c.points.size() && i < start + 3 * kStrokeRun; i += 3)
                path.cubicTo(QPointF(c.points[i].x, c.points[i].y), QPointF(c.points[i + 1].x, c.points[i + 1].y),
                    QPointF(c.points[i + 2].x, c.points[i + 2].y));
            p.strokePath(path, p.pen());
        }
        break;
    }
    case MetaCommand::Path: {
        QPainterPath path;
        path.setFillRule(rule);
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            const QPointF at(c.points[i].x, c.points[i].y);
            const int op = c.ops[i] & ~formats::kCloseAfter;
            if (op == formats::kPathCurve && i + 2 < c.points.size()
                && (c.ops[i + 1] & ~formats::kCloseAfter) == formats::kPathCurve
                && (c.ops[i + 2] & ~formats::kCloseAfter) == formats::kPathCurve) {
                path.cubicTo(
                    at, QPointF(c.points[i + 1].x, c.points[i + 1].y), QPointF(c.points[i + 2].x, c.points[i + 2].y));
                i += 2;
            } else if (op == formats::kPathMove || path.elementCount() == 0) {
                path.moveTo(at);
            } else {
                path.lineTo(at);
            }
            if (c.ops[i] & formats::kCloseAfter)
                path.closeSubpath();
        }
        p.drawPath(path);
        break;
    }
    case MetaCommand::Rectangle:
        p.drawRect(boxOf(c));
        break;
    case MetaCommand::RoundRect:
        p.drawRoundedRect(boxOf(c), c.corner.x / 2, c.corner.y / 2, Qt::AbsoluteSize);
        break;
    case MetaCommand::Ellipse:
        p.drawEllipse(boxOf(c));
        break;
    case MetaCommand::FillRect:
        if (!c.brush.null)
            p.fillRect(boxOf(c), rgb(c.brush.color));
        break;
    case MetaCommand::Text:
        drawText(p, c, limits);
        break;
    case MetaCommand::Bitmap:
        drawBitmap(p, c);
        break;
    }
}

// The outlines a command strokes, with whether each is closed.
template <typename F> void forEachOutline(const MetaCommand &c, F &&f)
{
    switch (c.kind) {
    case MetaCommand::Polygon:
    case MetaCommand::Polyline:
        f(std::span(c.points), c.kind == MetaCommand::Polygon);
        break;
    case MetaCommand::PolyPolygon:
    case MetaCommand::PolyPolyline: {
        std::size_t from = 0;
        for (std::uint32_t n : c.counts) {
            f(std::span(c.points).subspan(from, n), c.kind == MetaCommand::PolyPolygon);
            from += n;
        }
        break;
    }
    default:
        break;
    }
}

// The work of drawing at this size is known before painting starts. A
// picture drawn far larger than its frame makes every pen and shape as much
// larger, so the budget is counted in the pixels drawn. A file within it is
// drawn as it is; past it, wide strokes have their points merged to device
// pixels (what a dense line or one that goes over itself again and again
// needs), and a file still past it cannot be drawn at this size.
Limits limitsForDrawing(const formats::Metafile &model, int width, int height)
{
    Limits limits;
    limits.coveringLength = 2.0 * (double(model.width) + model.height);
    limits.visible = QRectF(0, 0, model.width, model.height);
    limits.device = { double(width), double(height), double(width) / model.width, double(height) / model.height, true };
    const formats::PaintSize &device = limits.device;
    const double budget = formats::paintBudget(device);
    double work = 0;
    for (const MetaCommand &c : model.commands) {
        work += formats::paintCost(c, device);
        if (work > budget)
            break;
    }
    if (work <= budget)
        return limits;

    limits.mergeWideStrokes = true;
    work = 0;
    for (const MetaCommand &c : model.commands) {
        const double pen = formats::penWidthAt(c, device);
        std::vector<std::vector<formats::MetaPoint>> outline;
        if (pen > 1) {
            forEachOutline(c, [&](std::span<const formats::MetaPoint> pts, bool closed) {
                if (pts.size() < 2)
                    return;
                std::vector<formats::MetaPoint> line(pts.begin(), pts.end());
                if (closed)
                    line.push_back(pts.front());
                auto parts = formats::mergeToDevicePixels(
                    line, device, pen, c.pen.style == formats::MetaPen::Solid, budget - work);
                if (!parts)
                    throw EOSError::outOfMemory();
                for (auto &part : *parts)
                    outline.push_back(std::move(part));
            });
        }
        work += formats::paintCost(c, device, outline.empty() ? nullptr : &outline);
        if (work > budget)
            throw EOSError::outOfMemory();
    }
    return limits;
}

} // namespace

TMetafile::TMetafile(std::span<const std::uint8_t> bytes)
    : model_(std::make_shared<formats::Metafile>(formats::readMetafile(bytes)))
{
    width_ = model_->width;
    height_ = model_->height;
}

TMetafile::~TMetafile() = default;

std::shared_ptr<const formats::Raster> TMetafile::decode()
{
    return std::make_shared<formats::Raster>(render(width_, height_));
}

formats::Raster TMetafile::scaledPicture(int width, int height)
{
    return render(width, height);
}

formats::Raster TMetafile::render(int width, int height) const
{
    formats::requirePictureWithinLimits(width, height);
    const Limits limits = limitsForDrawing(*model_, width, height);
    formats::Raster raster;
    raster.width = width;
    raster.height = height;
    raster.hasAlpha = true;
    try {
        raster.pixels.assign(static_cast<std::size_t>(width) * height, 0u);
    } catch (const std::bad_alloc &) {
        throw EOSError::outOfMemory();
    }
    // Painted straight into the picture's own pixels, then turned from
    // premultiplied to straight alpha in place: no second full-size copy.
    {
        QImage canvas(reinterpret_cast<uchar *>(raster.pixels.data()), width, height, width * 4,
            QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.scale(limits.device.scaleX, limits.device.scaleY);
        for (const MetaCommand &c : model_->commands)
            play(painter, c, limits);
    }
    for (std::uint32_t &px : raster.pixels)
        px = qUnpremultiply(px);
    return raster;
}

} // namespace vcl
