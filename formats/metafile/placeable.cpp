#include "formats/metafile/placeable.h"

#include "formats/metafile/player.h"

#include <algorithm>
#include <utility>

namespace formats::metafile {
namespace {

enum WmfFunction : std::uint16_t {
    kWmfEof = 0x0000,
    kWmfSaveDc = 0x001E,
    kWmfSetBkMode = 0x0102,
    kWmfSetMapMode = 0x0103,
    kWmfSetPolyFillMode = 0x0106,
    kWmfRestoreDc = 0x0127,
    kWmfSelectObject = 0x012D,
    kWmfSetTextAlign = 0x012E,
    kWmfDeleteObject = 0x01F0,
    kWmfSetBkColor = 0x0201,
    kWmfSetTextColor = 0x0209,
    kWmfSetWindowOrg = 0x020B,
    kWmfSetWindowExt = 0x020C,
    kWmfOffsetWindowOrg = 0x020F,
    kWmfLineTo = 0x0213,
    kWmfMoveTo = 0x0214,
    kWmfCreatePenIndirect = 0x02FA,
    kWmfCreateFontIndirect = 0x02FB,
    kWmfCreateBrushIndirect = 0x02FC,
    kWmfPolygon = 0x0324,
    kWmfPolyline = 0x0325,
    kWmfScaleWindowExt = 0x0410,
    kWmfEllipse = 0x0418,
    kWmfRectangle = 0x041B,
    kWmfTextOut = 0x0521,
    kWmfPolyPolygon = 0x0538,
    kWmfRoundRect = 0x061C,
    kWmfPatBlt = 0x061D,
    kWmfDibBitBlt = 0x0940,
    kWmfExtTextOut = 0x0A32,
    kWmfDibStretchBlt = 0x0B41,
    kWmfStretchDib = 0x0F43,
    // Records that take a slot in the object table without drawing.
    kWmfCreatePalette = 0x00F7,
    kWmfCreatePatternBrush = 0x01F9,
    kWmfDibCreatePatternBrush = 0x0142,
    kWmfCreateRegion = 0x06FF,
};

class WmfPlayer : public Player {
public:
    void play(const ByteView &file)
    {
        // The placeable header: bounding box in metafile units, units per inch.
        const std::int64_t left = file.i16(6), top = file.i16(8), right = file.i16(10), bottom = file.i16(12);
        const std::int64_t inch = file.u16(14);
        if (inch == 0 || right <= left || bottom <= top)
            invalid();
        const std::int64_t w = std::max<std::int64_t>(1, (right - left) * 96 / inch);
        const std::int64_t h = std::max<std::int64_t>(1, (bottom - top) * 96 / inch);
        requirePictureWithinLimits(w, h);
        out.width = static_cast<int>(w);
        out.height = static_cast<int>(h);

        // The ordinary header follows.
        if (!file.has(22, 18))
            invalid();
        const std::uint16_t type = file.u16(22);
        if ((type != 1 && type != 2) || file.u16(24) != 9)
            invalid();
        resizeObjectTable(file.u16(22 + 10));

        // The bounding box fills the picture; the file's own window records
        // may change that mapping, the viewport stays the picture.
        state.mapMode = kAnisotropic;
        state.windowOrigin.x = double(left);
        state.windowOrigin.y = double(top);
        state.windowExtent.x = double(right - left);
        state.windowExtent.y = double(bottom - top);
        state.viewportExtent.x = double(w);
        state.viewportExtent.y = double(h);
        state.font = defaultFont();

        std::int64_t at = 22 + 18;
        while (at < file.size()) {
            countRecord();
            if (!file.has(at, 6))
                invalid();
            const std::uint64_t size = std::uint64_t(file.u32(at)) * 2;
            const std::uint16_t function = file.u16(at + 4);
            if (size < 6 || !file.has(at, size))
                invalid();
            const ByteView r = file.view(at, size);
            at += static_cast<std::size_t>(size);
            if (function == kWmfEof)
                break;
            record(function, r);
        }
    }

private:
    using Family = bool (WmfPlayer::*)(std::uint16_t function, const ByteView &params);

    // Each family plays the records it knows from their parameters (the
    // record after its size and function) and tells whether it knew this
    // one; the records none knows do not draw, or draw what this picture
    // leaves out.
    void record(std::uint16_t function, const ByteView &r)
    {
        const ByteView params = r.view(6, r.size() - 6);
        static constexpr Family kFamilies[] = { &WmfPlayer::shapeRecord, &WmfPlayer::stateRecord,
            &WmfPlayer::mappingRecord, &WmfPlayer::objectRecord, &WmfPlayer::textRecord, &WmfPlayer::bitmapRecord };
        for (Family family : kFamilies)
            if ((this->*family)(function, params))
                return;
    }

    MetaPoint pointYX(const ByteView &params, std::int64_t at) const
    {
        return { double(params.i16(at + 2)), double(params.i16(at)) };
    }

    // Lines, polygons, boxes and the current position. Box records list
    // bottom, right, top, left.
    bool shapeRecord(std::uint16_t function, const ByteView &params)
    {
        switch (function) {
        case kWmfPolygon:
        case kWmfPolyline: {
            MetaCommand c = command(function == kWmfPolygon ? MetaCommand::Polygon : MetaCommand::Polyline);
            c.points = points(params, 2, params.u16(0), true);
            if (c.points.size() >= 2)
                emit(std::move(c));
            return true;
        }
        case kWmfPolyPolygon:
            polyPolygon(params);
            return true;
        case kWmfRectangle:
        case kWmfEllipse:
            box(function == kWmfRectangle ? MetaCommand::Rectangle : MetaCommand::Ellipse, params.i16(6), params.i16(4),
                params.i16(2), params.i16(0));
            return true;
        case kWmfRoundRect:
            roundRect(params.i16(10), params.i16(8), params.i16(6), params.i16(4), params.i16(2), params.i16(0));
            return true;
        case kWmfMoveTo:
            state.currentPosition = pointYX(params, 0);
            return true;
        case kWmfLineTo:
            lineTo(pointYX(params, 0));
            return true;
        default:
            return false;
        }
    }

    void polyPolygon(const ByteView &params)
    {
        const std::uint16_t polys = params.u16(0);
        if (!params.has(2, std::uint64_t(polys) * 2))
            invalid();
        MetaCommand c = command(MetaCommand::PolyPolygon);
        std::uint64_t total = 0;
        for (std::uint16_t i = 0; i < polys; ++i) {
            const std::uint16_t n = params.u16(2 + 2 * std::size_t(i));
            c.counts.push_back(n);
            total += n;
        }
        c.points = points(params, 2 + 2 * std::size_t(polys), total, true);
        if (!c.points.empty())
            emit(std::move(c));
    }

    // The drawing attributes, and saving and restoring them.
    bool stateRecord(std::uint16_t function, const ByteView &params)
    {
        switch (function) {
        case kWmfSetBkMode:
            state.opaque = params.u16(0) == 2;
            return true;
        case kWmfSetPolyFillMode:
            state.winding = params.u16(0) == 2;
            return true;
        case kWmfSetTextAlign:
            state.textAlign = params.u16(0);
            return true;
        case kWmfSetTextColor:
            state.textColor = colorRef(params.u32(0));
            return true;
        case kWmfSetBkColor:
            state.backgroundColor = colorRef(params.u32(0));
            return true;
        case kWmfSaveDc:
            saveState();
            return true;
        case kWmfRestoreDc:
            restoreState(params.i16(0));
            return true;
        default:
            return false;
        }
    }

    // The window onto the picture and the mapping mode.
    bool mappingRecord(std::uint16_t function, const ByteView &params)
    {
        switch (function) {
        case kWmfSetWindowOrg:
            state.windowOrigin.x = params.i16(2);
            state.windowOrigin.y = params.i16(0);
            return true;
        case kWmfOffsetWindowOrg:
            state.windowOrigin.x += params.i16(2);
            state.windowOrigin.y += params.i16(0);
            return true;
        case kWmfSetWindowExt:
            if (params.i16(0) != 0 && params.i16(2) != 0) {
                state.windowExtent.x = params.i16(2);
                state.windowExtent.y = params.i16(0);
            }
            return true;
        case kWmfScaleWindowExt: {
            const double yDenom = params.i16(0), yNum = params.i16(2), xDenom = params.i16(4), xNum = params.i16(6);
            if (yDenom != 0 && xDenom != 0 && yNum != 0 && xNum != 0) {
                state.windowExtent.x = state.windowExtent.x * xNum / xDenom;
                state.windowExtent.y = state.windowExtent.y * yNum / yDenom;
            }
            return true;
        }
        case kWmfSetMapMode:
            // The frame is the viewport: only the choice between equal and
            // free units along the axes matters here.
            if (params.u16(0) == kIsotropic || params.u16(0) == kAnisotropic)
                setMapMode(params.u16(0));
            return true;
        default:
            return false;
        }
    }

    // Pens, brushes, fonts and the objects that only take a slot: made into
    // the object table, selected from it, deleted.
    bool objectRecord(std::uint16_t function, const ByteView &params)
    {
        GdiObject o;
        switch (function) {
        case kWmfCreatePenIndirect:
            o.kind = GdiObject::Pen;
            o.pen.style = penStyle(params.u16(0));
            o.pen.width = params.i16(2);
            o.pen.color = colorRef(params.u32(6));
            break;
        case kWmfCreateBrushIndirect:
            o.kind = GdiObject::Brush;
            o.brush = brushOf(params.u16(0), params.u32(2));
            break;
        case kWmfCreateFontIndirect:
            o.kind = GdiObject::Font;
            o.font = logFont(params);
            break;
        case kWmfCreatePalette:
        case kWmfCreateRegion:
            o.kind = GdiObject::Other;
            o.brush.null = true;
            break;
        case kWmfCreatePatternBrush:
        case kWmfDibCreatePatternBrush:
            o.kind = GdiObject::Brush;
            o.brush.null = true;
            break;
        case kWmfSelectObject:
            selectObject(params.u16(0));
            return true;
        case kWmfDeleteObject:
            deleteObject(params.u16(0));
            return true;
        default:
            return false;
        }
        createObject(std::move(o));
        return true;
    }

    static MetaFont logFont(const ByteView &params)
    {
        MetaFont f;
        f.height = params.i16(0);
        f.weight = params.i16(8);
        if (f.weight <= 0)
            f.weight = 400;
        f.italic = params.u8(10) != 0;
        f.underline = params.u8(11) != 0;
        f.strikeOut = params.u8(12) != 0;
        const std::int64_t face = 18;
        f.face = ansiToUtf8(
            params.bytes(face, std::min<std::int64_t>(32, params.size() - std::min(face, params.size()))), true);
        return f;
    }

    bool textRecord(std::uint16_t function, const ByteView &params)
    {
        switch (function) {
        case kWmfTextOut: {
            const std::uint16_t count = params.u16(0);
            const std::size_t after = 2 + ((std::size_t(count) + 1) & ~std::size_t(1));
            ansiText(params, pointYX(params, after), 2, count);
            return true;
        }
        case kWmfExtTextOut: {
            const MetaPoint at = pointYX(params, 0);
            const std::uint16_t count = params.u16(4);
            const std::uint16_t options = params.u16(6);
            std::size_t from = 8;
            if (options & 6) { // opaque or clipping rectangle present
                if (options & 2) {
                    MetaCommand fill = command(MetaCommand::FillRect);
                    fill.brush = MetaBrush { false, state.backgroundColor };
                    setBox(fill, params.i16(from), params.i16(from + 2), params.i16(from + 4), params.i16(from + 6));
                    emit(std::move(fill));
                }
                from += 8;
            }
            ansiText(params, at, from, count);
            return true;
        }
        default:
            return false;
        }
    }

    void ansiText(const ByteView &params, MetaPoint at, std::size_t from, std::uint16_t count)
    {
        if (count > 0)
            text(at, ansiToUtf8(params.bytes(from, count), false));
    }

    // Block transfers: a DIB into a box, or a fill with no source.
    bool bitmapRecord(std::uint16_t function, const ByteView &params)
    {
        switch (function) {
        case kWmfPatBlt: {
            const std::uint32_t rop = params.u32(0);
            const double x = params.i16(10), y = params.i16(8), w = params.i16(6), h = params.i16(4);
            patternBlit(rop, x, y, x + w, y + h);
            return true;
        }
        case kWmfStretchDib:
            dib(params, 22, toPicture({ double(params.i16(20)), double(params.i16(18)) }),
                toPicture({ double(params.i16(20)) + params.i16(16), double(params.i16(18)) + params.i16(14) }),
                params.i16(12), params.i16(10), params.i16(8), params.i16(6));
            return true;
        case kWmfDibStretchBlt:
            // The form without a bitmap (one word longer than its parameters
            // need, no DIB) is a pattern fill; it is left out.
            if (params.size() <= 22)
                return true;
            dib(params, 20, toPicture({ double(params.i16(18)), double(params.i16(16)) }),
                toPicture({ double(params.i16(18)) + params.i16(14), double(params.i16(16)) + params.i16(12) }),
                params.i16(10), params.i16(8), params.i16(6), params.i16(4));
            return true;
        case kWmfDibBitBlt:
            if (params.size() <= 18)
                return true;
            dib(params, 16, toPicture({ double(params.i16(14)), double(params.i16(12)) }),
                toPicture({ double(params.i16(14)) + params.i16(10), double(params.i16(12)) + params.i16(8) }),
                params.i16(6), params.i16(4), params.i16(10), params.i16(8));
            return true;
        default:
            return false;
        }
    }

    // A DIB as the rest of the record: header, colours, pixels.
    void dib(const ByteView &params, std::int64_t at, MetaPoint destA, MetaPoint destB, int sx, int sy, int sw, int sh)
    {
        const ByteView d = params.view(at, params.size() - std::min(at, params.size()));
        const std::uint32_t header = d.u32(0);
        std::uint64_t colours = 0;
        std::uint64_t entry = 4;
        std::uint64_t masks = 0;
        if (header == 12) {
            const std::uint16_t bits = d.u16(10);
            colours = bits <= 8 ? (1u << bits) : 0;
            entry = 3;
        } else if (header >= 40) {
            const std::uint16_t bits = d.u16(14);
            const std::uint32_t compression = d.u32(16);
            const std::uint32_t used = d.u32(32);
            colours = used != 0 ? used : (bits <= 8 ? (1u << bits) : 0);
            if (header == 40)
                masks = compression == 3 ? 12 : compression == 6 ? 16 : 0;
        } else {
            invalid();
        }
        const std::uint64_t offBits = header + masks + colours * entry;
        if (offBits > std::uint64_t(d.size()))
            invalid();
        const auto all = params.bytes(at, d.size());
        bitmap(all.first(static_cast<std::size_t>(offBits)), all.subspan(static_cast<std::size_t>(offBits)), destA,
            destB, sx, sy, sw, sh);
    }
};

} // namespace

Metafile playPlaceable(const ByteView &file)
{
    WmfPlayer player;
    player.play(file);
    return std::move(player.out);
}

} // namespace formats::metafile
