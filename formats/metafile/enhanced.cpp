#include "formats/metafile/enhanced.h"

#include "formats/metafile/player.h"

#include <cmath>
#include <utility>

namespace formats::metafile {
namespace {

enum EmrType : std::uint32_t {
    kHeader = 1,
    kPolyBezier = 2,
    kPolygon = 3,
    kPolyline = 4,
    kPolyBezierTo = 5,
    kPolylineTo = 6,
    kPolyPolyline = 7,
    kPolyPolygon = 8,
    kSetWindowExtEx = 9,
    kSetWindowOrgEx = 10,
    kSetViewportExtEx = 11,
    kSetViewportOrgEx = 12,
    kEof = 14,
    kSetMapMode = 17,
    kSetBkMode = 18,
    kSetPolyFillMode = 19,
    kSetTextAlign = 22,
    kSetTextColor = 24,
    kSetBkColor = 25,
    kMoveToEx = 27,
    kSaveDc = 33,
    kRestoreDc = 34,
    kSetWorldTransform = 35,
    kModifyWorldTransform = 36,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrushIndirect = 39,
    kDeleteObject = 40,
    kEllipse = 42,
    kRectangle = 43,
    kRoundRect = 44,
    kLineTo = 54,
    kBitBlt = 76,
    kStretchBlt = 77,
    kStretchDiBits = 81,
    kExtCreateFontIndirectW = 82,
    kExtTextOutA = 83,
    kExtTextOutW = 84,
    kPolyBezier16 = 85,
    kPolygon16 = 86,
    kPolyline16 = 87,
    kPolyBezierTo16 = 88,
    kPolylineTo16 = 89,
    kPolyPolyline16 = 90,
    kPolyPolygon16 = 91,
    kCreateMonoBrush = 93,
    kCreateDibPatternBrushPt = 94,
    kExtCreatePen = 95,
    kBeginPath = 59,
    kEndPath = 60,
    kCloseFigure = 61,
    kFillPath = 62,
    kStrokeAndFillPath = 63,
    kStrokePath = 64,
    kSelectClipPath = 67,
    kAbortPath = 68,
};

GdiObject stockObject(std::uint32_t index)
{
    GdiObject o;
    switch (index) {
    case 0:
    case 18: // DC brush, white until set
        o.kind = GdiObject::Brush;
        o.brush.color = 0xFFFFFF;
        break;
    case 1:
    case 2:
    case 3: {
        static constexpr std::uint32_t greys[] = { 0xC0C0C0, 0x808080, 0x404040 };
        o.kind = GdiObject::Brush;
        o.brush.color = greys[index - 1];
        break;
    }
    case 4:
        o.kind = GdiObject::Brush;
        o.brush.color = 0;
        break;
    case 5:
        o.kind = GdiObject::Brush;
        o.brush.null = true;
        break;
    case 6:
        o.kind = GdiObject::Pen;
        o.pen.color = 0xFFFFFF;
        break;
    case 7:
    case 19:
        o.kind = GdiObject::Pen;
        break;
    case 8:
        o.kind = GdiObject::Pen;
        o.pen.style = MetaPen::Null;
        break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
        o.kind = GdiObject::Font;
        o.font = defaultFont();
        break;
    default:
        break;
    }
    return o;
}

// A handle with this bit set names a stock object.
constexpr std::uint32_t kStockObject = 0x80000000u;

class EmfPlayer : public Player {
public:
    void play(const ByteView &file)
    {
        const ByteView head = file.view(0, file.u32(4));
        pictureFrame(head);
        resizeObjectTable(head.u16(56));
        state.font = defaultFont();
        applyWorldTransform = true;

        std::int64_t at = 0;
        while (at < file.size()) {
            countRecord();
            if (!file.has(at, 8))
                invalid();
            const std::uint32_t type = file.u32(at);
            const std::uint32_t size = file.u32(at + 4);
            if (size < 8 || !file.has(at, size))
                invalid();
            const ByteView r = file.view(at, size);
            at += size;
            if (type == kEof)
                break;
            record(type, r);
        }
    }

private:
    struct Edges {
        std::int64_t left, top, right, bottom;
    };
    static Edges edges(const ByteView &r, std::int64_t at)
    {
        return { r.i32(at), r.i32(at + 4), r.i32(at + 8), r.i32(at + 12) };
    }

    // The picture's size from the frame (hundredths of a millimetre) at 96
    // pixels per inch, and the device pixels mapped onto it; the bounds
    // (device pixels) when the frame is empty or the device unknown.
    void pictureFrame(const ByteView &head)
    {
        const Edges bounds = edges(head, 8);
        const Edges frame = edges(head, 24);
        const std::int64_t devicePxW = head.i32(72), devicePxH = head.i32(76);
        const std::int64_t deviceMmW = head.i32(80), deviceMmH = head.i32(84);
        std::int64_t w = ((frame.right - frame.left) * 96 + 1270) / 2540;
        std::int64_t h = ((frame.bottom - frame.top) * 96 + 1270) / 2540;
        const bool deviceKnown = devicePxW > 0 && devicePxH > 0 && deviceMmW > 0 && deviceMmH > 0;
        if (w > 0 && h > 0 && deviceKnown) {
            devicePixelsPerMmX = double(devicePxW) / double(deviceMmW);
            devicePixelsPerMmY = double(devicePxH) / double(deviceMmH);
            deviceLeft = frame.left / 100.0 * devicePixelsPerMmX;
            deviceTop = frame.top / 100.0 * devicePixelsPerMmY;
            const double frameDeviceW = (frame.right - frame.left) / 100.0 * devicePixelsPerMmX;
            const double frameDeviceH = (frame.bottom - frame.top) / 100.0 * devicePixelsPerMmY;
            pictureScaleX = double(w) / frameDeviceW;
            pictureScaleY = double(h) / frameDeviceH;
        } else {
            w = bounds.right - bounds.left + 1;
            h = bounds.bottom - bounds.top + 1;
            if (w <= 0 || h <= 0)
                invalid();
            deviceLeft = double(bounds.left);
            deviceTop = double(bounds.top);
        }
        requirePictureWithinLimits(w, h);
        out.width = static_cast<int>(w);
        out.height = static_cast<int>(h);
    }

    using Family = bool (EmfPlayer::*)(std::uint32_t type, const ByteView &r);

    // Each family plays the records it knows and tells whether it knew
    // this one; the records none knows do not draw, or draw what this
    // picture leaves out.
    void record(std::uint32_t type, const ByteView &r)
    {
        static constexpr Family kFamilies[]
            = { &EmfPlayer::shapeRecord, &EmfPlayer::stateRecord, &EmfPlayer::mappingRecord, &EmfPlayer::objectRecord,
                  &EmfPlayer::pathRecord, &EmfPlayer::textRecord, &EmfPlayer::bitmapRecord };
        for (Family family : kFamilies)
            if ((this->*family)(type, r))
                return;
    }

    MetaPoint point32(const ByteView &r, std::int64_t at) const { return { double(r.i32(at)), double(r.i32(at + 4)) }; }

    // Lines, curves, polygons, boxes and the current position.
    bool shapeRecord(std::uint32_t type, const ByteView &r)
    {
        switch (type) {
        case kPolygon:
        case kPolygon16:
            poly(r, MetaCommand::Polygon, type == kPolygon16, false);
            return true;
        case kPolyline:
        case kPolyline16:
            poly(r, MetaCommand::Polyline, type == kPolyline16, false);
            return true;
        case kPolylineTo:
        case kPolylineTo16:
            poly(r, MetaCommand::Polyline, type == kPolylineTo16, true);
            return true;
        case kPolyBezier:
        case kPolyBezier16:
            poly(r, MetaCommand::Bezier, type == kPolyBezier16, false);
            return true;
        case kPolyBezierTo:
        case kPolyBezierTo16:
            poly(r, MetaCommand::Bezier, type == kPolyBezierTo16, true);
            return true;
        case kPolyPolygon:
        case kPolyPolygon16:
            polyPoly(r, MetaCommand::PolyPolygon, type == kPolyPolygon16);
            return true;
        case kPolyPolyline:
        case kPolyPolyline16:
            polyPoly(r, MetaCommand::PolyPolyline, type == kPolyPolyline16);
            return true;
        case kRectangle:
            box(MetaCommand::Rectangle, r.i32(8), r.i32(12), r.i32(16), r.i32(20));
            return true;
        case kEllipse:
            box(MetaCommand::Ellipse, r.i32(8), r.i32(12), r.i32(16), r.i32(20));
            return true;
        case kRoundRect:
            roundRect(r.i32(8), r.i32(12), r.i32(16), r.i32(20), r.i32(24), r.i32(28));
            return true;
        case kMoveToEx:
            state.currentPosition = point32(r, 8);
            return true;
        case kLineTo:
            lineTo(point32(r, 8));
            return true;
        default:
            return false;
        }
    }

    void poly(const ByteView &r, MetaCommand::Kind kind, bool small, bool fromCurrentPosition)
    {
        const std::uint32_t count = r.u32(24);
        MetaCommand c = command(kind);
        if (fromCurrentPosition)
            c.points.push_back(toPicture(state.currentPosition));
        auto pts = points(r, 28, count, small);
        c.points.insert(c.points.end(), pts.begin(), pts.end());
        if (count > 0 && fromCurrentPosition)
            state.currentPosition = lastPoint;
        if (kind == MetaCommand::Bezier) {
            // A start point, then three points a curve; stray ones are dropped.
            if (c.points.size() < 4)
                return;
            c.points.resize(1 + (c.points.size() - 1) / 3 * 3);
        }
        if (c.points.size() < 2)
            return;
        emit(std::move(c));
    }

    void polyPoly(const ByteView &r, MetaCommand::Kind kind, bool small)
    {
        const std::uint32_t polys = r.u32(24);
        const std::uint32_t total = r.u32(28);
        if (!r.has(32, std::uint64_t(polys) * 4))
            invalid();
        MetaCommand c = command(kind);
        std::uint64_t sum = 0;
        c.counts.reserve(polys);
        for (std::uint32_t i = 0; i < polys; ++i) {
            const std::uint32_t n = r.u32(32 + 4 * std::size_t(i));
            sum += n;
            c.counts.push_back(n);
        }
        if (sum != total)
            invalid();
        c.points = points(r, 32 + 4 * std::size_t(polys), total, small);
        if (!c.points.empty())
            emit(std::move(c));
    }

    // The drawing attributes, and saving and restoring them.
    bool stateRecord(std::uint32_t type, const ByteView &r)
    {
        switch (type) {
        case kSetBkMode:
            state.opaque = r.u32(8) == 2;
            return true;
        case kSetPolyFillMode:
            state.winding = r.u32(8) == 2;
            return true;
        case kSetTextAlign:
            state.textAlign = r.u32(8);
            return true;
        case kSetTextColor:
            state.textColor = colorRef(r.u32(8));
            return true;
        case kSetBkColor:
            state.backgroundColor = colorRef(r.u32(8));
            return true;
        case kSaveDc:
            saveState();
            return true;
        case kRestoreDc:
            restoreState(r.i32(8));
            return true;
        default:
            return false;
        }
    }

    // From logical units to device pixels: window, viewport, mapping mode
    // and the world transform.
    bool mappingRecord(std::uint32_t type, const ByteView &r)
    {
        switch (type) {
        case kSetWindowExtEx:
            if (r.i32(8) != 0 && r.i32(12) != 0) {
                state.windowExtent.x = r.i32(8);
                state.windowExtent.y = r.i32(12);
            }
            return true;
        case kSetWindowOrgEx:
            state.windowOrigin.x = r.i32(8);
            state.windowOrigin.y = r.i32(12);
            return true;
        case kSetViewportExtEx:
            if (r.i32(8) != 0 && r.i32(12) != 0) {
                state.viewportExtent.x = r.i32(8);
                state.viewportExtent.y = r.i32(12);
            }
            return true;
        case kSetViewportOrgEx:
            state.viewportOrigin.x = r.i32(8);
            state.viewportOrigin.y = r.i32(12);
            return true;
        case kSetMapMode:
            setMapMode(r.u32(8));
            return true;
        case kSetWorldTransform:
        case kModifyWorldTransform:
            worldTransform(r, type == kModifyWorldTransform);
            return true;
        default:
            return false;
        }
    }

    // The record's transform takes the current one's place, or, when
    // `modify`, combines with it as the record says: 1 back to identity,
    // 2 before it, 3 after it, 4 in its place.
    void worldTransform(const ByteView &r, bool modify)
    {
        const Xform x { r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28) };
        for (double v : { x.m11, x.m12, x.m21, x.m22, x.dx, x.dy })
            if (!std::isfinite(v))
                return;
        const std::uint32_t mode = modify ? r.u32(32) : 4;
        if (mode == 1)
            state.world = Xform {};
        else if (mode == 2)
            state.world = x.times(state.world);
        else if (mode == 3)
            state.world = state.world.times(x);
        else if (mode == 4)
            state.world = x;
    }

    // Pens, brushes and fonts: made into the object table, selected from
    // it or from the stock objects, deleted.
    bool objectRecord(std::uint32_t type, const ByteView &r)
    {
        GdiObject o;
        switch (type) {
        case kCreatePen:
            o.kind = GdiObject::Pen;
            o.pen.style = penStyle(r.u32(12));
            o.pen.width = r.i32(16);
            o.pen.color = colorRef(r.u32(24));
            break;
        case kExtCreatePen:
            o.kind = GdiObject::Pen;
            o.pen.style = r.u32(36) == 1 ? MetaPen::Null : penStyle(r.u32(28));
            o.pen.width = r.u32(32);
            o.pen.color = colorRef(r.u32(40));
            break;
        case kCreateBrushIndirect:
            o.kind = GdiObject::Brush;
            o.brush = brushOf(r.u32(12), r.u32(16));
            break;
        case kCreateMonoBrush:
        case kCreateDibPatternBrushPt:
            o.kind = GdiObject::Brush;
            o.brush.null = true;
            break;
        case kExtCreateFontIndirectW:
            o.kind = GdiObject::Font;
            o.font = logFontW(r, 12);
            break;
        case kSelectObject: {
            const std::uint32_t handle = r.u32(8);
            if (handle & kStockObject)
                select(stockObject(handle & ~kStockObject));
            else
                selectObject(handle);
            return true;
        }
        case kDeleteObject:
            deleteObject(r.u32(8));
            return true;
        default:
            return false;
        }
        createObjectAt(r.u32(8), std::move(o));
        return true;
    }

    static MetaFont logFontW(const ByteView &r, std::int64_t at)
    {
        MetaFont f;
        f.height = r.i32(at);
        f.weight = r.i32(at + 16);
        if (f.weight <= 0)
            f.weight = 400;
        f.italic = r.u8(at + 20) != 0;
        f.underline = r.u8(at + 21) != 0;
        f.strikeOut = r.u8(at + 22) != 0;
        f.face = utf16ToUtf8(r.bytes(at + 28, 64), 32, true);
        return f;
    }

    bool pathRecord(std::uint32_t type, const ByteView &)
    {
        switch (type) {
        case kBeginPath:
            beginPath();
            return true;
        case kEndPath:
            inPath_ = false;
            return true;
        case kCloseFigure:
            closeFigure();
            return true;
        case kFillPath:
        case kStrokeAndFillPath:
        case kStrokePath:
            paintPath(type != kStrokePath, type != kFillPath);
            return true;
        case kSelectClipPath: // clipping is not applied; the path is used up
        case kAbortPath:
            abortPath();
            return true;
        default:
            return false;
        }
    }

    bool textRecord(std::uint32_t type, const ByteView &r)
    {
        if (type != kExtTextOutA && type != kExtTextOutW)
            return false;
        const bool wide = type == kExtTextOutW;
        const MetaPoint ref = point32(r, 36);
        const std::uint32_t chars = r.u32(44);
        const std::uint32_t offString = r.u32(48);
        const std::uint32_t options = r.u32(52);
        const auto bytes = r.bytes(offString, std::uint64_t(chars) * (wide ? 2 : 1));
        if (options & 2) { // the opaque rectangle, filled with the background colour
            MetaCommand fill = command(MetaCommand::FillRect);
            fill.brush = MetaBrush { false, state.backgroundColor };
            setBox(fill, r.i32(56), r.i32(60), r.i32(64), r.i32(68));
            if (fill.bottomRight.x > fill.topLeft.x && fill.bottomRight.y > fill.topLeft.y)
                emit(std::move(fill));
        }
        if (chars > 0)
            text(ref, wide ? utf16ToUtf8(bytes, chars, false) : ansiToUtf8(bytes, false));
        return true;
    }

    // Block transfers: a DIB into a box, or a fill where there is no source.
    bool bitmapRecord(std::uint32_t type, const ByteView &r)
    {
        switch (type) {
        case kBitBlt:
        case kStretchBlt:
            blit(r, type == kStretchBlt);
            return true;
        case kStretchDiBits: {
            const std::int32_t x = r.i32(24), y = r.i32(28);
            const std::int32_t cx = r.i32(72), cy = r.i32(76);
            bitmap(r.bytes(r.u32(48), r.u32(52)), r.bytes(r.u32(56), r.u32(60)), toPicture({ double(x), double(y) }),
                toPicture({ double(x) + cx, double(y) + cy }), r.i32(32), r.i32(36), r.i32(40), r.i32(44));
            return true;
        }
        default:
            return false;
        }
    }

    void blit(const ByteView &r, bool stretch)
    {
        const std::int32_t x = r.i32(24), y = r.i32(28), cx = r.i32(32), cy = r.i32(36);
        const std::uint32_t rop = r.u32(40);
        const std::uint32_t offBmi = r.u32(84), cbBmi = r.u32(88), offBits = r.u32(92), cbBits = r.u32(96);
        if (cbBmi == 0) {
            // No source: a pattern fill with the brush, or black or white.
            patternBlit(rop, x, y, double(x) + cx, double(y) + cy);
            return;
        }
        const std::int32_t sx = r.i32(44), sy = r.i32(48);
        const std::int32_t sw = stretch ? r.i32(100) : cx;
        const std::int32_t sh = stretch ? r.i32(104) : cy;
        bitmap(r.bytes(offBmi, cbBmi), r.bytes(offBits, cbBits), toPicture({ double(x), double(y) }),
            toPicture({ double(x) + cx, double(y) + cy }), sx, sy, sw, sh);
    }
};

} // namespace

Metafile playEnhanced(const ByteView &file)
{
    EmfPlayer player;
    player.play(file);
    return std::move(player.out);
}

} // namespace formats::metafile
