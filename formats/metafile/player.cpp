#include "formats/metafile/player.h"

#include "formats/bmp_reader.h"
#include "formats/metafile/paint_cost.h"
#include "rtl/exceptions.h"
#include "rtl/text_codec.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace formats::metafile {
namespace {

constexpr std::size_t kMaxSavedStates = 10'000;

} // namespace

void invalid()
{
    throw vcl::EInvalidGraphic::invalidMetafile();
}

double clampToPaintable(double v)
{
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, -1e7, 1e7);
}

std::string utf16ToUtf8(std::span<const std::uint8_t> b, std::size_t chars, bool stopAtNul)
{
    std::u16string units;
    units.reserve(chars);
    for (std::size_t i = 0; i < chars; ++i) {
        const auto unit = static_cast<char16_t>(b[2 * i] | b[2 * i + 1] << 8);
        if (unit == 0 && stopAtNul)
            break;
        units += unit;
    }
    return vcl::utf16ToUtf8(units);
}

std::string ansiToUtf8(std::span<const std::uint8_t> b, bool stopAtNul)
{
    std::size_t n = b.size();
    if (stopAtNul)
        n = std::find(b.begin(), b.end(), std::uint8_t(0)) - b.begin();
    return vcl::cp1251ToUtf8(std::string_view(reinterpret_cast<const char *>(b.data()), n));
}

std::uint32_t colorRef(std::uint32_t c)
{
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

MetaPen::Style penStyle(std::uint32_t style)
{
    switch (style & 0x0F) {
    case 1:
        return MetaPen::Dash;
    case 2:
        return MetaPen::Dot;
    case 3:
        return MetaPen::DashDot;
    case 4:
        return MetaPen::DashDotDot;
    case 5:
        return MetaPen::Null;
    default: // solid, inside frame, user styles and the rest draw solid
        return MetaPen::Solid;
    }
}

MetaBrush brushOf(std::uint32_t style, std::uint32_t color)
{
    MetaBrush brush;
    switch (style) {
    case 0: // solid
    case 2: // hatched: shown as a solid fill of its colour
        brush.color = colorRef(color);
        break;
    default: // hollow; pattern brushes are left unshown rather than guessed
        brush.null = true;
        break;
    }
    return brush;
}

MetaFont defaultFont()
{
    MetaFont f;
    f.face = "System";
    return f;
}

void Player::countRecord()
{
    if (++records_ > kMaxMetafileRecords)
        invalid();
}

void Player::takePoints(std::uint64_t n)
{
    points_ += n;
    if (points_ > kMaxMetafilePoints)
        invalid();
}

MetaPoint Player::toPicture(MetaPoint logical) const
{
    const MetaPoint p = applyWorldTransform ? state.world.apply(logical) : logical;
    double sx = 1, sy = 1;
    logicalToDeviceScale(sx, sy);
    const double dx = (p.x - state.windowOrigin.x) * sx + state.viewportOrigin.x;
    const double dy = (p.y - state.windowOrigin.y) * sy + state.viewportOrigin.y;
    return { clampToPaintable((dx - deviceLeft) * pictureScaleX), clampToPaintable((dy - deviceTop) * pictureScaleY) };
}

std::vector<MetaPoint> Player::points(const ByteView &r, std::int64_t at, std::uint64_t count, bool small)
{
    const std::uint64_t size = small ? 4 : 8;
    if (!r.has(at, count * size))
        invalid();
    takePoints(count);
    std::vector<MetaPoint> pts;
    pts.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::int64_t p = at + static_cast<std::int64_t>(i * size);
        lastPoint = small ? MetaPoint { double(r.i16(p)), double(r.i16(p + 2)) }
                          : MetaPoint { double(r.i32(p)), double(r.i32(p + 4)) };
        pts.push_back(toPicture(lastPoint));
    }
    return pts;
}

MetaCommand Player::command(MetaCommand::Kind kind) const
{
    MetaCommand c;
    c.kind = kind;
    c.pen = state.pen;
    c.pen.width = clampToPaintable(std::abs(c.pen.width) * pixelsPerUnitX());
    c.brush = state.brush;
    c.winding = state.winding;
    return c;
}

void Player::emit(MetaCommand c)
{
    if (inPath_) {
        addToPath(c);
        return;
    }
    charge(c);
    out.commands.push_back(std::move(c));
}

void Player::box(MetaCommand::Kind kind, double l, double t, double r, double b)
{
    MetaCommand c = command(kind);
    setBox(c, l, t, r, b);
    emit(std::move(c));
}

void Player::roundRect(double l, double t, double r, double b, double cornerW, double cornerH)
{
    MetaCommand c = command(MetaCommand::RoundRect);
    setBox(c, l, t, r, b);
    c.corner = { clampToPaintable(std::abs(cornerW * pixelsPerUnitX())),
        clampToPaintable(std::abs(cornerH * pixelsPerUnitY())) };
    emit(std::move(c));
}

void Player::lineTo(MetaPoint to)
{
    MetaCommand c = command(MetaCommand::Polyline);
    c.points = { toPicture(state.currentPosition), toPicture(to) };
    state.currentPosition = to;
    emit(std::move(c));
}

void Player::setBoxPicture(MetaCommand &c, MetaPoint a, MetaPoint b)
{
    c.topLeft = { std::min(a.x, b.x), std::min(a.y, b.y) };
    c.bottomRight = { std::max(a.x, b.x), std::max(a.y, b.y) };
}

void Player::setBox(MetaCommand &c, double l, double t, double r, double b) const
{
    setBoxPicture(c, toPicture({ l, t }), toPicture({ r, b }));
}

void Player::text(MetaPoint logicalAt, std::string text)
{
    MetaCommand c = command(MetaCommand::Text);
    c.at = toPicture(state.textAlign & kAlignUpdateCp ? state.currentPosition : logicalAt);
    c.text = std::move(text);
    c.font = state.font;
    c.font.height = clampToPaintable(state.font.height * pixelsPerUnitY());
    c.textColor = state.textColor;
    c.textAlign = state.textAlign;
    c.opaque = state.opaque;
    c.bkColor = state.backgroundColor;
    emit(std::move(c));
}

void Player::bitmap(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits, MetaPoint destA,
    MetaPoint destB, int srcX, int srcY, int srcW, int srcH)
{
    // Charged before it is decoded: the header's own size.
    const ByteView bmi = viewOf(info);
    std::int64_t w = 0, h = 0;
    if (bmi.size() < 12)
        invalid();
    if (bmi.u32(0) == 12) {
        w = bmi.u16(4);
        h = bmi.i16(6);
    } else {
        w = bmi.i32(4);
        h = bmi.i32(8);
    }
    const bool bottomUp = h > 0;
    w = std::abs(w);
    h = std::abs(h);
    bitmapPixels_ += w * h;
    if (bitmapPixels_ > kMaxMetafileBitmapPixels)
        invalid();

    Raster raster;
    try {
        raster = readDib(info, bits);
    } catch (const vcl::EInvalidGraphic &) {
        invalid();
    } catch (const vcl::EReadError &) {
        invalid();
    }

    MetaCommand c = command(MetaCommand::Bitmap);
    setBoxPicture(c, destA, destB);
    // A bottom-up DIB counts its source rows from the bottom.
    const std::int64_t top = bottomUp ? std::int64_t(raster.height) - srcY - srcH : srcY;
    const int x0 = std::clamp(srcX, 0, raster.width);
    const int y0 = static_cast<int>(std::clamp<std::int64_t>(top, 0, raster.height));
    const int x1 = static_cast<int>(std::clamp<std::int64_t>(std::int64_t(srcX) + srcW, 0, raster.width));
    const int y1 = static_cast<int>(std::clamp<std::int64_t>(top + srcH, 0, raster.height));
    if (x1 > x0 && y1 > y0) {
        c.srcX = x0;
        c.srcY = y0;
        c.srcWidth = x1 - x0;
        c.srcHeight = y1 - y0;
    } else {
        c.srcWidth = raster.width;
        c.srcHeight = raster.height;
    }
    c.bitmap = std::make_shared<Raster>(std::move(raster));
    emit(std::move(c));
}

void Player::saveState()
{
    if (saved_.size() >= kMaxSavedStates)
        invalid();
    saved_.push_back(state);
}

void Player::restoreState(std::int64_t which)
{
    const std::int64_t depth = static_cast<std::int64_t>(saved_.size());
    const std::int64_t target = which < 0 ? depth + which : which - 1;
    if (which == 0 || target < 0 || target >= depth)
        return;
    state = saved_[static_cast<std::size_t>(target)];
    saved_.resize(static_cast<std::size_t>(target));
}

void Player::select(const GdiObject &o)
{
    switch (o.kind) {
    case GdiObject::Pen:
        state.pen = o.pen;
        break;
    case GdiObject::Brush:
        state.brush = o.brush;
        break;
    case GdiObject::Font:
        state.font = o.font;
        break;
    default:
        break;
    }
}

void Player::setMapMode(std::uint32_t mode)
{
    if (mode >= kText && mode <= kAnisotropic)
        state.mapMode = static_cast<int>(mode);
}

void Player::resizeObjectTable(std::size_t slots)
{
    objects_.assign(slots, GdiObject {});
    freeSlots_.clear();
    for (std::size_t i = 0; i < slots; ++i)
        freeSlots_.insert(freeSlots_.end(), static_cast<std::uint32_t>(i));
}

void Player::createObjectAt(std::uint32_t handle, GdiObject o)
{
    if (handle >= objects_.size())
        return;
    if (o.kind == GdiObject::None)
        freeSlots_.insert(handle);
    else
        freeSlots_.erase(handle);
    objects_[handle] = std::move(o);
}

void Player::createObject(GdiObject o)
{
    if (freeSlots_.empty())
        return;
    createObjectAt(*freeSlots_.begin(), std::move(o));
}

void Player::deleteObject(std::uint32_t handle)
{
    if (handle < objects_.size() && objects_[handle].kind != GdiObject::None)
        createObjectAt(handle, GdiObject {});
}

void Player::selectObject(std::uint32_t handle)
{
    if (handle < objects_.size())
        select(objects_[handle]);
}

void Player::logicalToDeviceScale(double &sx, double &sy) const
{
    switch (state.mapMode) {
    case kAnisotropic:
        sx = state.viewportExtent.x / state.windowExtent.x;
        sy = state.viewportExtent.y / state.windowExtent.y;
        break;
    case kIsotropic: {
        // Equal units both ways: the smaller scale wins, signs kept.
        sx = state.viewportExtent.x / state.windowExtent.x;
        sy = state.viewportExtent.y / state.windowExtent.y;
        const double m = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
        break;
    }
    case kLoMetric:
    case kHiMetric:
    case kLoEnglish:
    case kHiEnglish:
    case kTwips: {
        static constexpr double mm[] = { 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440 };
        const double unit = mm[state.mapMode - kLoMetric];
        sx = unit * devicePixelsPerMmX;
        sy = -unit * devicePixelsPerMmY; // y grows upwards
        break;
    }
    default:
        sx = sy = 1;
        break;
    }
}

double Player::length(double x, double y) const
{
    const MetaPoint a = toPicture({ 0, 0 });
    const MetaPoint b = toPicture({ x, y });
    return std::hypot(b.x - a.x, b.y - a.y);
}

void Player::beginPath()
{
    path_ = MetaCommand {};
    path_.kind = MetaCommand::Path;
    inPath_ = true;
}

void Player::closeFigure()
{
    if (!path_.ops.empty())
        path_.ops.back() |= kCloseAfter;
}

void Player::paintPath(bool fill, bool stroke)
{
    inPath_ = false;
    MetaCommand c = command(MetaCommand::Path);
    c.points = std::move(path_.points);
    c.ops = std::move(path_.ops);
    path_ = MetaCommand {};
    if (!fill)
        c.brush.null = true;
    if (!stroke)
        c.pen.style = MetaPen::Null;
    if (!c.points.empty())
        emit(std::move(c));
}

void Player::abortPath()
{
    inPath_ = false;
    path_ = MetaCommand {};
}

void Player::pathPoint(MetaPoint p, std::uint8_t op)
{
    if (path_.points.size() >= kMaxMetafilePathPoints)
        invalid();
    path_.points.push_back(p);
    path_.ops.push_back(op);
}

// A figure's first point: carries on the current figure when the path
// already ends there, as drawing from the current position does.
void Player::pathStart(MetaPoint p)
{
    const bool continues = !path_.points.empty() && !(path_.ops.back() & kCloseAfter) && path_.points.back().x == p.x
        && path_.points.back().y == p.y;
    if (!continues)
        pathPoint(p, kPathMove);
}

void Player::pathLines(const std::vector<MetaPoint> &pts, std::size_t from, std::size_t count, bool close)
{
    if (count == 0)
        return;
    pathStart(pts[from]);
    for (std::size_t i = from + 1; i < from + count; ++i)
        pathPoint(pts[i], kPathLine);
    if (close)
        closeFigure();
}

void Player::addToPath(const MetaCommand &c)
{
    const MetaPoint tl = c.topLeft, br = c.bottomRight;
    switch (c.kind) {
    case MetaCommand::Polygon:
    case MetaCommand::Polyline:
        pathLines(c.points, 0, c.points.size(), c.kind == MetaCommand::Polygon);
        break;
    case MetaCommand::PolyPolygon:
    case MetaCommand::PolyPolyline: {
        std::size_t from = 0;
        for (std::uint32_t n : c.counts) {
            pathLines(c.points, from, n, c.kind == MetaCommand::PolyPolygon);
            from += n;
        }
        break;
    }
    case MetaCommand::Bezier:
        pathStart(c.points[0]);
        for (std::size_t i = 1; i < c.points.size(); ++i)
            pathPoint(c.points[i], kPathCurve);
        break;
    case MetaCommand::Rectangle:
    case MetaCommand::RoundRect:
    case MetaCommand::FillRect:
        pathLines({ tl, { br.x, tl.y }, br, { tl.x, br.y } }, 0, 4, true);
        break;
    case MetaCommand::Ellipse: {
        // Four quarter curves, the usual cubic approximation.
        constexpr double k = 0.5522847498;
        const double cx = (tl.x + br.x) / 2, cy = (tl.y + br.y) / 2;
        const double rx = (br.x - tl.x) / 2, ry = (br.y - tl.y) / 2;
        pathPoint({ br.x, cy }, kPathMove);
        const MetaPoint curve[] = { { br.x, cy + k * ry }, { cx + k * rx, br.y }, { cx, br.y }, { cx - k * rx, br.y },
            { tl.x, cy + k * ry }, { tl.x, cy }, { tl.x, cy - k * ry }, { cx - k * rx, tl.y }, { cx, tl.y },
            { cx + k * rx, tl.y }, { br.x, cy - k * ry }, { br.x, cy } };
        for (const MetaPoint &p : curve)
            pathPoint(p, kPathCurve);
        closeFigure();
        break;
    }
    default: // text outlines and bitmaps add nothing to a path here
        break;
    }
}

void Player::charge(const MetaCommand &c)
{
    const PaintSize picture { double(out.width), double(out.height) };
    painted_ += paintCost(c, picture);
    if (painted_ > paintBudget(picture))
        invalid();
}

void Player::patternBlit(std::uint32_t rop, double l, double t, double r, double b)
{
    MetaCommand c = command(MetaCommand::FillRect);
    switch (rop) {
    case kRopBlackness:
        c.brush = MetaBrush { false, 0 };
        break;
    case kRopWhiteness:
        c.brush = MetaBrush { false, 0xFFFFFF };
        break;
    case kRopPatCopy:
        break;
    default: // the others need the destination's pixels
        return;
    }
    setBox(c, l, t, r, b);
    emit(std::move(c));
}

} // namespace formats::metafile
