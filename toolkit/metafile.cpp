#include "metafile.h"

#include "formats/metafile_reader.h"
#include "rtl/exceptions.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cstring>

namespace vcl {

namespace {

using formats::MetaCommand;

QColor rgb(std::uint32_t c)
{
    return QColor::fromRgb(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF);
}

QPen penOf(const formats::MetaPen &p)
{
    if (p.style == formats::MetaPen::Null)
        return Qt::NoPen;
    static constexpr Qt::PenStyle styles[]
        = { Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine };
    // Width 0 is the one-pixel pen.
    QPen pen(rgb(p.color), std::max(1.0, p.width), styles[p.style], Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

QBrush brushOf(const formats::MetaBrush &b)
{
    return b.null ? QBrush(Qt::NoBrush) : QBrush(rgb(b.color));
}

QPolygonF polygon(const std::vector<formats::MetaPoint> &pts, std::size_t from, std::size_t count)
{
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = from; i < from + count; ++i)
        poly.append(QPointF(pts[i].x, pts[i].y));
    return poly;
}

QRectF boxOf(const MetaCommand &c)
{
    return QRectF(QPointF(c.topLeft.x, c.topLeft.y), QPointF(c.bottomRight.x, c.bottomRight.y));
}

QFont fontOf(const formats::MetaFont &f)
{
    QFont font(QString::fromStdString(f.face));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight, 100, 900)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    // Negative heights give the characters' height, positive ones the
    // cell's; a huge one is kept within what a picture can show.
    constexpr double kDefaultCell = 16;
    const double wanted = std::clamp(f.height == 0 ? kDefaultCell : std::abs(f.height), 1.0, 20000.0);
    font.setPixelSize(std::max(1, qRound(wanted)));
    if (f.height >= 0) {
        const double cell = QFontMetricsF(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, qRound(wanted * wanted / cell)));
    }
    return font;
}

void drawText(QPainter &p, const MetaCommand &c)
{
    const QFont font = fontOf(c.font);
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
    if (c.opaque)
        p.fillRect(QRectF(x, baseline - fm.ascent(), width, fm.ascent() + fm.descent()), rgb(c.bkColor));
    p.setFont(font);
    p.setPen(rgb(c.textColor));
    p.drawText(QPointF(x, baseline), text);
}

void drawBitmap(QPainter &p, const MetaCommand &c)
{
    const formats::Raster &r = *c.bitmap;
    const QImage image(reinterpret_cast<const uchar *>(r.pixels.data()), r.width, r.height, r.width * 4,
        r.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    p.drawImage(boxOf(c), image, QRectF(c.srcX, c.srcY, c.srcWidth, c.srcHeight));
}

void play(QPainter &p, const MetaCommand &c)
{
    p.setPen(penOf(c.pen));
    p.setBrush(brushOf(c.brush));
    const Qt::FillRule rule = c.winding ? Qt::WindingFill : Qt::OddEvenFill;
    switch (c.kind) {
    case MetaCommand::Polygon:
        p.drawPolygon(polygon(c.points, 0, c.points.size()), rule);
        break;
    case MetaCommand::Polyline:
        p.drawPolyline(polygon(c.points, 0, c.points.size()));
        break;
    case MetaCommand::PolyPolygon:
    case MetaCommand::PolyPolyline: {
        QPainterPath path;
        path.setFillRule(rule);
        std::size_t from = 0;
        for (std::uint32_t n : c.counts) {
            const QPolygonF part = polygon(c.points, from, n);
            from += n;
            if (c.kind == MetaCommand::PolyPolyline) {
                p.drawPolyline(part);
            } else if (!part.isEmpty()) {
                path.addPolygon(part);
                path.closeSubpath();
            }
        }
        if (c.kind == MetaCommand::PolyPolygon)
            p.drawPath(path);
        break;
    }
    case MetaCommand::Bezier: {
        QPainterPath path(QPointF(c.points[0].x, c.points[0].y));
        for (std::size_t i = 1; i + 2 < c.points.size(); i += 3)
            path.cubicTo(QPointF(c.points[i].x, c.points[i].y), QPointF(c.points[i + 1].x, c.points[i + 1].y),
                QPointF(c.points[i + 2].x, c.points[i + 2].y));
        p.strokePath(path, p.pen());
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
        drawText(p, c);
        break;
    case MetaCommand::Bitmap:
        drawBitmap(p, c);
        break;
    }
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
    auto raster = std::make_shared<formats::Raster>();
    raster->width = width_;
    raster->height = height_;
    raster->hasAlpha = true;
    try {
        raster->pixels.assign(static_cast<std::size_t>(width_) * height_, 0u);
    } catch (const std::bad_alloc &) {
        throw EOSError::outOfMemory();
    }
    // Painted straight into the picture's own pixels, then turned from
    // premultiplied to straight alpha in place: no second full-size copy.
    {
        QImage canvas(reinterpret_cast<uchar *>(raster->pixels.data()), width_, height_, width_ * 4,
            QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        for (const MetaCommand &c : model_->commands)
            play(painter, c);
    }
    for (std::uint32_t &px : raster->pixels)
        px = qUnpremultiply(px);
    return raster;
}

} // namespace vcl
