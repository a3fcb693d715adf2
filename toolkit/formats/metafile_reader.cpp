/*
 * Turns the bytes of an enhanced metafile, or of a Windows metafile with a placeable header, into
 * a Metafile: a size in pixels and a list of commands in picture coordinates. readMetafile tells
 * the two kinds apart and hands the bytes to one player, whose play sets the size and the mapping
 * from the headers and then walks the records. A record either changes the state in dc and the
 * object table, or makes a command that freezes that state and goes through emit, into the open
 * path or into the output. The size has to be set before the first emit, because the painting
 * budget is worked out from it. Objects are copied into dc when selected, so later changes to the
 * table do not reach what is already selected.
 */
#include "toolkit/formats/metafile_reader.h"

#include "toolkit/formats/bmp_reader.h"
#include "toolkit/rtl/exceptions.h"
#include "toolkit/rtl/text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <string_view>

// Every field is read through a view that checks it lies inside its record,
// and every count is checked against the bytes that would hold its items
// before anything is taken for them, so a hostile file can neither read out
// of bounds nor make us allocate more than its own size suggests. The
// records are played in one pass with no recursion; the limits in the header
// bound the work.

namespace formats {
namespace {

// Being noreturn lets a function that must give a value, such as readMetafile, end in this call
// without a return statement.
[[noreturn]] void invalid()
{
    throw vcl::EInvalidGraphic::invalidMetafile();
}

// A bounded little-endian view of some bytes.
class View {
public:
    explicit View(std::span<const std::uint8_t> bytes)
        : b_(bytes)
    {
    }

    std::size_t size() const { return b_.size(); }
    // Compares n with the bytes left instead of adding it to at, since the sum could wrap around
    // for a huge n. With 100 bytes, at 96 and n 8, the test is 8 <= 4 and fails. An empty range
    // right at the end passes.
    bool has(std::size_t at, std::uint64_t n) const { return at <= b_.size() && n <= b_.size() - at; }

    std::uint8_t u8(std::size_t at) const
    {
        need(at, 1);
        return b_[at];
    }
    std::uint16_t u16(std::size_t at) const
    {
        need(at, 2);
        return static_cast<std::uint16_t>(b_[at] | b_[at + 1] << 8);
    }
    std::int16_t s16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const
    {
        need(at, 4);
        // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
        // more would be shifted into the sign bit.
        return std::uint32_t(b_[at]) | std::uint32_t(b_[at + 1]) << 8 | std::uint32_t(b_[at + 2]) << 16
            | std::uint32_t(b_[at + 3]) << 24;
    }
    std::int32_t s32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
    // Reuses the same four bytes as an IEEE single. The result may be NaN or infinite, so callers
    // have to test it before calculating with it.
    float f32(std::size_t at) const { return std::bit_cast<float>(u32(at)); }
    std::span<const std::uint8_t> sub(std::size_t at, std::uint64_t n) const
    {
        need(at, n);
        // The narrowing of n loses nothing, because need has just shown that n is no larger than
        // the view. The span still points into the caller's bytes and must not outlive them.
        return b_.subspan(at, static_cast<std::size_t>(n));
    }

private:
    void need(std::size_t at, std::uint64_t n) const
    {
        if (!has(at, n))
            invalid();
    }
    std::span<const std::uint8_t> b_;
};

// Coordinates a sane picture never leaves; keeps the painter's numbers
// finite whatever the file's transforms multiply.
double tame(double v)
{
    // Clamping alone would not do here: a NaN compares false with both limits and would pass
    // through std::clamp unchanged. An infinity also becomes 0, not the nearest limit.
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, -1e7, 1e7);
}

// The caller must pass at least 2 * chars bytes, as b is indexed here without a check; both
// callers cut b to that size through View::sub. With stopAtNul false, a NUL inside the text is
// kept as a character.
std::string utf16ToUtf8(std::span<const std::uint8_t> b, std::size_t chars, bool stopAtNul)
{
    std::string out;
    // Only a first guess at the size: a unit can take up to three bytes in UTF-8, so the string
    // may still grow.
    out.reserve(chars);
    auto put = [&](char32_t c) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    };
    for (std::size_t i = 0; i < chars; ++i) {
        const char32_t u = b[2 * i] | b[2 * i + 1] << 8;
        if (u == 0 && stopAtNul)
            break;
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < chars) {
            const char32_t low = b[2 * i + 2] | b[2 * i + 3] << 8;
            if (low >= 0xDC00 && low < 0xE000) {
                // Joins a surrogate pair into one code point. For D83D DE00 that is 0x10000 +
                // (0x3D << 10) + 0x200 = 0x1F600, written as the four bytes F0 9F 98 80. The extra
                // ++i skips the low half, which the loop would otherwise meet again as a lone
                // surrogate.
                put(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A surrogate without its partner has no valid UTF-8 form, so U+FFFD takes its place and
        // the output stays well formed.
        put(u >= 0xD800 && u < 0xE000 ? char32_t(0xFFFD) : u);
    }
    return out;
}

std::string ansiToUtf8(std::span<const std::uint8_t> b, bool stopAtNul)
{
    std::size_t n = b.size();
    if (stopAtNul)
        n = std::find(b.begin(), b.end(), std::uint8_t(0)) - b.begin();
    // Bytes are read as code page 1251 whatever character set the font record names; neither
    // player reads that field.
    return vcl::cp1251ToUtf8(std::string_view(reinterpret_cast<const char *>(b.data()), n));
}

// Swaps the red and blue bytes and drops the top one: 0x00112233 becomes 0x332211.
std::uint32_t colorRef(std::uint32_t c)
{
    // COLORREF is 0x00BBGGRR.
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

MetaPen::Style penStyle(std::uint32_t style)
{
    // The low four bits hold the dash pattern; the bits above them, such as cap, join and the
    // geometric flag, are ignored. So 0x00010202 gives 2, a dotted pen.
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

// An affine map for row vectors: a point is multiplied from the left, and dx, dy are added last.
struct Xform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    MetaPoint apply(MetaPoint p) const { return { p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy }; }
    // this, then `then`
    Xform times(const Xform &t) const
    {
        // The offset of the first map goes through the second one as well. A shift by 10 followed
        // by a doubling gives dx = 20: the point 1 goes to 11 and then 22, the same as 1 * 2 + 20.
        return { m11 * t.m11 + m12 * t.m21, m11 * t.m12 + m12 * t.m22, m21 * t.m11 + m22 * t.m21,
            m21 * t.m12 + m22 * t.m22, dx * t.m11 + dy * t.m21 + t.dx, dx * t.m12 + dy * t.m22 + t.dy };
    }
};

// The values are the mode numbers stored in the files, and their order matters: setMapMode checks
// the range from kText to kAnisotropic, and scales indexes its table of units with the distance
// from kLoMetric.
enum MapMode { kText = 1, kLoMetric, kHiMetric, kLoEnglish, kHiEnglish, kTwips, kIsotropic, kAnisotropic };

// The drawing state that SaveDC keeps and RestoreDC brings back.
struct Dc {
    int mapMode = kText;
    // Window origin and extent, in logical units. Records that would set an extent to zero are
    // ignored, because scales divides by wex and wey.
    double wox = 0, woy = 0, wex = 1, wey = 1;
    // Viewport origin and extent, in device pixels: the place the window is mapped to. The extents
    // count only in the isotropic and anisotropic modes, the origins in all modes.
    double vox = 0, voy = 0, vex = 1, vey = 1;
    Xform world;
    MetaPen pen;
    MetaBrush brush;
    MetaFont font;
    std::uint32_t textColor = 0;
    std::uint32_t bkColor = 0xFFFFFF;
    bool opaque = true;
    bool winding = false;
    std::uint32_t textAlign = 0;
    // Kept in logical units, so a change of mapping between a move and the following line moves
    // the start of that line too. That also means no inverse of the mapping is ever needed.
    MetaPoint cp; // current position, logical
};

// One slot of the object table. kind tells which member counts; None marks an empty slot, and
// Other an object that holds its slot but has no effect when selected.
struct GdiObject {
    enum Kind { None, Pen, Brush, Font, Other };
    Kind kind = None;
    MetaPen pen;
    MetaBrush brush;
    MetaFont font;
};

// A save record takes a few bytes, while each saved state is a full Dc with its font name, so the
// stack needs a bound of its own beside the record limit.
constexpr std::size_t kMaxSavedStates = 10'000;

// State, objects and output shared by both kinds of file.
class Player {
public:
    Metafile out;
    Dc dc;
    // Device pixels to picture pixels.
    double devX0 = 0, devY0 = 0, devSx = 1, devSy = 1;
    // Used by the metric and English map modes alone. The default is 96 pixels per inch, about
    // 3.78 per millimetre; an enhanced metafile that describes its device replaces it in play.
    double devPxPerMmX = 96 / 25.4, devPxPerMmY = 96 / 25.4;
    // Turned on for enhanced metafiles. For a Windows metafile it stays false and dc.world is
    // skipped.
    bool useWorld = false;

    void countRecord()
    {
        if (++records_ > kMaxMetafileRecords)
            invalid();
    }
    // Adds to a total for the whole file, so many small shapes count as much as one large one.
    // Callers first check that the record holds the points, then call this, and reserve memory
    // last.
    void takePoints(std::uint64_t n)
    {
        points_ += n;
        if (points_ > kMaxMetafilePoints)
            invalid();
    }

    // Takes a logical point through the world transform, then the window-to-viewport mapping, then
    // from device to picture pixels. In a Windows metafile 2880 units wide at 1440 per inch the
    // picture is 192 pixels wide, so x = 1440 with the window at 0 gives 1440 * 192 / 2880 = 96.
    // tame comes last and catches whatever overflowed on the way.
    MetaPoint toPicture(MetaPoint logical) const
    {
        const MetaPoint p = useWorld ? dc.world.apply(logical) : logical;
        double sx = 1, sy = 1;
        scales(sx, sy);
        const double dx = (p.x - dc.wox) * sx + dc.vox;
        const double dy = (p.y - dc.woy) * sy + dc.voy;
        return { tame((dx - devX0) * devSx), tame((dy - devY0) * devSy) };
    }
    // Picture pixels per logical unit along x and y (lengths such as pen
    // widths and font heights).
    double unitX() const { return length(1, 0); }
    double unitY() const { return length(0, 1); }

    MetaCommand command(MetaCommand::Kind kind) const
    {
        // Copies the state instead of pointing to it, so later records that change dc leave
        // commands already made alone. The pen width is turned into picture pixels here, while the
        // mapping of this moment is still in force; a width of 0 stays 0.
        MetaCommand c;
        c.kind = kind;
        c.pen = dc.pen;
        c.pen.width = tame(std::abs(c.pen.width) * unitX());
        c.brush = dc.brush;
        c.winding = dc.winding;
        return c;
    }
    void emit(MetaCommand c)
    {
        // A command that goes into a path is not charged now; the path is charged as a whole when
        // paintPath emits it.
        if (inPath_) {
            addToPath(c);
            return;
        }
        charge(c);
        out.commands.push_back(std::move(c));
    }

    void box(MetaCommand::Kind kind, double l, double t, double r, double b)
    {
        MetaCommand c = command(kind);
        setBox(c, l, t, r, b);
        emit(std::move(c));
    }
    static void setBoxPicture(MetaCommand &c, MetaPoint a, MetaPoint b)
    {
        // Sorts the corners after mapping, as a negative extent, an upward y axis or a mirrored
        // transform can swap them. Code that takes the box can rely on topLeft being no greater
        // than bottomRight on either axis.
        c.topLeft = { std::min(a.x, b.x), std::min(a.y, b.y) };
        c.bottomRight = { std::max(a.x, b.x), std::max(a.y, b.y) };
    }
    void setBox(MetaCommand &c, double l, double t, double r, double b) const
    {
        setBoxPicture(c, toPicture({ l, t }), toPicture({ r, b }));
    }

    void text(MetaPoint logicalAt, std::string text, bool useCp)
    {
        MetaCommand c = command(MetaCommand::Text);
        c.at = toPicture(useCp ? dc.cp : logicalAt);
        c.text = std::move(text);
        c.font = dc.font;
        // Only the scale is applied; the sign of the height is kept, because in a logical font it
        // tells cell height from character height.
        c.font.height = tame(dc.font.height * unitY());
        c.textColor = dc.textColor;
        c.textAlign = dc.textAlign;
        c.opaque = dc.opaque;
        c.bkColor = dc.bkColor;
        emit(std::move(c));
    }

    // A DIB (header, colours, pixels) as a bitmap file for the bitmap reader.
    void bitmap(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits, MetaPoint destA,
        MetaPoint destB, int srcX, int srcY, int srcW, int srcH)
    {
        const View bmi(info);
        std::int64_t w = 0, h = 0;
        if (bmi.size() < 12)
            invalid();
        // The 12-byte core header stores width and height as 16-bit fields; the larger headers
        // store them as 32-bit signed ones.
        if (bmi.u32(0) == 12) {
            w = bmi.u16(4);
            h = bmi.s16(6);
        } else {
            w = bmi.s32(4);
            h = bmi.s32(8);
        }
        // Must be noted before the abs below removes the sign: a positive height means the rows
        // are stored from the bottom up.
        const bool bottomUp = h > 0;
        w = std::abs(w);
        h = std::abs(h);
        // Counts the pixels the header claims before anything is decoded, so a small, well
        // compressed DIB cannot ask for a huge raster. The sum runs over all bitmaps of the file.
        // Each side is at most 2^31, so the product fits in 64 bits.
        bitmapPixels_ += w * h;
        if (bitmapPixels_ > kMaxMetafileBitmapPixels)
            invalid();

        // A DIB in a record lacks the 14-byte file header, so one is put in front: the letters BM,
        // the total size, four zero bytes and the offset of the pixels.
        std::vector<std::uint8_t> file;
        const std::uint64_t total = 14 + std::uint64_t(info.size()) + bits.size();
        file.reserve(static_cast<std::size_t>(total));
        auto put32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                file.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        file.push_back('B');
        file.push_back('M');
        put32(static_cast<std::uint32_t>(total));
        put32(0);
        // The pixels follow info directly, so info must hold the header with its masks and colour
        // table and nothing of the pixels; its length alone sets this offset.
        put32(static_cast<std::uint32_t>(14 + info.size()));
        file.insert(file.end(), info.begin(), info.end());
        file.insert(file.end(), bits.begin(), bits.end());

        Raster raster;
        // Both failures of the bitmap reader are turned into the metafile error, so a caller does
        // not see a bitmap error for a file that is a metafile.
        try {
            raster = readBitmap(file);
        } catch (const vcl::EInvalidGraphic &) {
            invalid();
        } catch (const vcl::EReadError &) {
            invalid();
        }
        if (raster.empty())
            return;

        MetaCommand c = command(MetaCommand::Bitmap);
        setBoxPicture(c, destA, destB);
        // A bottom-up DIB counts its source rows from the bottom.
        const std::int64_t top = bottomUp ? std::int64_t(raster.height) - srcY - srcH : srcY;
        // Cuts the source rectangle to the raster. In a bottom-up DIB 100 rows high, srcY 10 and
        // srcH 30 give top = 100 - 10 - 30 = 60, so rows 60 to 89 are taken. The sums are made in
        // 64 bits, since the fields of the record can be near the limits of int.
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
            // Nothing of the rectangle lies on the raster, or its size is zero or negative: the
            // width and height of the full raster are used instead of dropping the picture.
            c.srcWidth = raster.width;
            c.srcHeight = raster.height;
        }
        c.bitmap = std::make_shared<Raster>(std::move(raster));
        emit(std::move(c));
    }

    void save()
    {
        if (saved_.size() >= kMaxSavedStates)
            invalid();
        saved_.push_back(dc);
    }
    // Negative: that many states back; positive: the n-th state saved.
    void restore(std::int64_t which)
    {
        // With three states saved, -1 gives target 2, the newest, and 1 gives target 0, the
        // oldest. Zero or a state that does not exist leaves everything as it is.
        const std::int64_t depth = static_cast<std::int64_t>(saved_.size());
        const std::int64_t target = which < 0 ? depth + which : which - 1;
        if (which == 0 || target < 0 || target >= depth)
            return;
        dc = saved_[static_cast<std::size_t>(target)];
        // Drops the restored state and those saved after it, so the same state cannot be restored
        // a second time.
        saved_.resize(static_cast<std::size_t>(target));
    }

    void select(const GdiObject &o)
    {
        // Copies the object into dc, so deleting or replacing its table slot later does not change
        // what is drawn. None and Other fall to the default and leave the current selection alone.
        switch (o.kind) {
        case GdiObject::Pen:
            dc.pen = o.pen;
            break;
        case GdiObject::Brush:
            dc.brush = o.brush;
            break;
        case GdiObject::Font:
            dc.font = o.font;
            break;
        default:
            break;
        }
    }

    void setMapMode(std::uint32_t mode)
    {
        // An unknown mode is ignored and the old one stays, which also keeps the table index in
        // scales within its bounds.
        if (mode >= kText && mode <= kAnisotropic)
            dc.mapMode = static_cast<int>(mode);
    }

private:
    void scales(double &sx, double &sy) const
    {
        switch (dc.mapMode) {
        case kAnisotropic:
            sx = dc.vex / dc.wex;
            sy = dc.vey / dc.wey;
            break;
        case kIsotropic: {
            // Equal units both ways: the smaller scale wins, signs kept.
            sx = dc.vex / dc.wex;
            sy = dc.vey / dc.wey;
            // A scale of 0.5 across and -0.25 down becomes 0.25 and -0.25: shapes keep their
            // proportions, and the flipped y axis stays flipped.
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
            // Millimetres per logical unit, in the order of the modes from kLoMetric to kTwips. In
            // kLoMetric, 100 units are 10 mm, about 37.8 pixels at the default 96 per inch.
            static constexpr double mm[] = { 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440 };
            const double unit = mm[dc.mapMode - kLoMetric];
            sx = unit * devPxPerMmX;
            sy = -unit * devPxPerMmY; // y grows upwards
            break;
        }
        default:
            // Text mode: one unit is one device pixel. The extents play no part, but toPicture
            // still applies the origins.
            sx = sy = 1;
            break;
        }
    }
    double length(double x, double y) const
    {
        // Maps two points and measures the distance between them, so the origins cancel out and a
        // rotation in the world transform still gives the true length. The result is never
        // negative.
        const MetaPoint a = toPicture({ 0, 0 });
        const MetaPoint b = toPicture({ x, y });
        return std::hypot(b.x - a.x, b.y - a.y);
    }

    // These totals only grow, over the whole file. They stand outside Dc, so restoring a state
    // cannot wind them back.
    std::size_t records_ = 0;
    std::uint64_t points_ = 0;
    std::int64_t bitmapPixels_ = 0;
    double painted_ = 0;

protected:
    // Path brackets (enhanced metafiles): shapes drawn between BeginPath and
    // EndPath become figures of the path instead of being painted; a later
    // FillPath, StrokePath or StrokeAndFillPath paints it with the pen and
    // brush of that moment.
    bool inPath_ = false;
    // points and ops run side by side, one op for each point, which closeFigure and pathStart rely
    // on. After EndPath the path waits here until a record paints or drops it.
    MetaCommand path_;

    void beginPath()
    {
        path_ = MetaCommand {};
        path_.kind = MetaCommand::Path;
        inPath_ = true;
    }
    void closeFigure()
    {
        // Closing is a flag on the figure's last op, not an extra point. Since pathStart looks at
        // this flag, the next shape begins a new figure even if it starts at the same place.
        if (!path_.ops.empty())
            path_.ops.back() |= kCloseAfter;
    }
    void paintPath(bool fill, bool stroke)
    {
        // Has to be cleared before emit below, which would otherwise send the finished path back
        // into addToPath instead of the output.
        inPath_ = false;
        MetaCommand c = command(MetaCommand::Path);
        // The geometry was fixed when the shapes were drawn, while pen, brush and fill rule come
        // from dc now. Moving the lists out and resetting path_ uses the path up, so a second
        // paint record finds it empty and emits nothing.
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
    void abortPath()
    {
        inPath_ = false;
        path_ = MetaCommand {};
    }

private:
    void pathPoint(MetaPoint p, std::uint8_t op)
    {
        // The one place where path points are added, so the limit covers every shape, including
        // the 13 points an ellipse turns into.
        if (path_.points.size() >= kMaxMetafilePathPoints)
            invalid();
        path_.points.push_back(p);
        path_.ops.push_back(op);
    }
    // A figure's first point: carries on the current figure when the path
    // already ends there, as drawing from the current position does.
    void pathStart(MetaPoint p)
    {
        // Lines drawn one by one join into one figure this way: (0,0)-(10,0) and then
        // (10,0)-(10,10) give a move and two lines. Exact comparison of doubles works because
        // equal logical points under the same mapping give equal results. Once the mapping
        // changes, the points differ and a new figure starts.
        const bool continues = !path_.points.empty() && !(path_.ops.back() & kCloseAfter)
            && path_.points.back().x == p.x && path_.points.back().y == p.y;
        if (!continues)
            pathPoint(p, kPathMove);
    }
    void pathLines(const std::vector<MetaPoint> &pts, std::size_t from, std::size_t count, bool close)
    {
        // A zero count in a record of several polygons is allowed. Returning first matters, as
        // from may then equal the size of pts.
        if (count == 0)
            return;
        pathStart(pts[from]);
        for (std::size_t i = from + 1; i < from + count; ++i)
            pathPoint(pts[i], kPathLine);
        if (close)
            closeFigure();
    }
    void addToPath(const MetaCommand &c)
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
            // Walks the shared point list one figure at a time. The slices stay within the list
            // because the records are accepted only when the counts add up to the number of points
            // read.
            for (std::uint32_t n : c.counts) {
                pathLines(c.points, from, n, c.kind == MetaCommand::PolyPolygon);
                from += n;
            }
            break;
        }
        case MetaCommand::Bezier:
            // poly lets a curve through only with a start point and whole groups of three, so the
            // first point exists and each curve op belongs to a complete group.
            pathStart(c.points[0]);
            for (std::size_t i = 1; i < c.points.size(); ++i)
                pathPoint(c.points[i], kPathCurve);
            break;
        case MetaCommand::Rectangle:
        case MetaCommand::RoundRect:
        case MetaCommand::FillRect:
            // A rounded rectangle enters the path with square corners, as c.corner is not used
            // here.
            pathLines({ tl, { br.x, tl.y }, br, { tl.x, br.y } }, 0, 4, true);
            break;
        case MetaCommand::Ellipse: {
            // Four quarter curves, the usual cubic approximation.
            constexpr double k = 0.5522847498;
            const double cx = (tl.x + br.x) / 2, cy = (tl.y + br.y) / 2;
            const double rx = (br.x - tl.x) / 2, ry = (br.y - tl.y) / 2;
            // Begins a new figure by itself, without pathStart, so an ellipse does not join on to
            // a line that happens to end at its rightmost point.
            pathPoint({ br.x, cy }, kPathMove);
            const MetaPoint curve[] = { { br.x, cy + k * ry }, { cx + k * rx, br.y }, { cx, br.y },
                { cx - k * rx, br.y }, { tl.x, cy + k * ry }, { tl.x, cy }, { tl.x, cy - k * ry },
                { cx - k * rx, tl.y }, { cx, tl.y }, { cx + k * rx, tl.y }, { br.x, cy - k * ry }, { br.x, cy } };
            for (const MetaPoint &p : curve)
                pathPoint(p, kPathCurve);
            closeFigure();
            break;
        }
        default: // text outlines and bitmaps add nothing to a path here
            break;
        }
    }

    // The pixels a command makes the painter touch, roughly: its box within
    // the picture when filled, its length times its width when stroked.
    void charge(const MetaCommand &c)
    {
        const double w = out.width, h = out.height;
        const double widest = 2 * (w + h); // what the painter allows a pen or a letter
        auto clippedArea = [&](double l, double t, double r, double b) {
            const double cw = std::min(r, w) - std::max(l, 0.0);
            const double ch = std::min(b, h) - std::max(t, 0.0);
            return cw > 0 && ch > 0 ? cw * ch : 0.0;
        };
        // Even a pen of width 0 is charged as one pixel, and a very wide one no more than the
        // painter would use. A null pen costs nothing.
        const double pen = c.pen.style == MetaPen::Null ? 0 : std::clamp(c.pen.width, 1.0, widest);
        double cost = 16 + 4 * double(c.points.size());
        if (!c.points.empty()) {
            double l = c.points[0].x, t = c.points[0].y, r = l, b = t;
            for (std::size_t i = 1; i < c.points.size(); ++i) {
                const MetaPoint &p = c.points[i];
                const MetaPoint &q = c.points[i - 1];
                // A segment is cut to the widest useful length, so one that runs far outside the
                // picture is not charged for all the pixels beyond it.
                cost += pen * std::min(std::hypot(p.x - q.x, p.y - q.y), widest);
                l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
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
            // The box is grown by the pen on each side, because the outline reaches past it, and
            // is charged in full even when the brush is hollow. That is an upper estimate and
            // needs no special cases.
            cost += clippedArea(c.topLeft.x - pen, c.topLeft.y - pen, c.bottomRight.x + pen, c.bottomRight.y + pen);
            break;
        case MetaCommand::Text: {
            const double size = std::clamp(std::abs(c.font.height), 16.0, widest);
            cost += std::min(double(c.text.size()) * size * size, 4 * w * h) + double(c.text.size());
            break;
        }
        default:
            break;
        }
        painted_ += cost;
        // The budget grows with the area of the picture but has a floor, so tiny pictures may
        // still hold many commands, and a ceiling for large ones. emit charges before it stores,
        // so the command that goes over the limit is not added.
        if (painted_ > std::clamp(kMetafilePaintPerPixel * w * h, kMinMetafilePaint, kMaxMetafilePaint))
            invalid();
    }
    std::vector<Dc> saved_;
};

MetaFont defaultFont()
{
    MetaFont f;
    f.face = "System";
    return f;
}

// ---- Enhanced metafiles ----

enum EmrType : std::uint32_t {
    // The values are the record type numbers of the enhanced metafile format and are compared with
    // numbers read from the file, so they must not be renumbered.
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

// Builds one of the system's stock objects from its number, without the high bit that marks it in
// the record. Numbers with no case, such as 9 or 15, give kind None, which select ignores.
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

// Plays an enhanced metafile. Records name their table slots themselves, coordinates go through
// the world transform, and shapes can be gathered in a path bracket. play expects a view cut to
// the length in the header, with a header record of at least 88 bytes; readMetafile checks both.
class EmfPlayer : public Player {
public:
    void play(const View &file)
    {
        // The header fields are read through a view of the header record alone, so none of them
        // can be taken from the record behind it.
        const View head(file.sub(0, file.u32(4)));
        // Picture size from the frame (hundredths of a millimetre) at 96
        // pixels per inch; the bounds (device pixels) when the frame is
        // empty.
        const std::int64_t bl = head.s32(8), bt = head.s32(12), br = head.s32(16), bb = head.s32(20);
        const std::int64_t fl = head.s32(24), ft = head.s32(28), fr = head.s32(32), fb = head.s32(36);
        const std::int64_t devCx = head.s32(72), devCy = head.s32(76), mmCx = head.s32(80), mmCy = head.s32(84);
        // Adding 1270, half of 2540, rounds to the nearest pixel. A frame 2540 units wide is one
        // inch: (2540 * 96 + 1270) / 2540 gives 96. The 64-bit values keep the difference of two
        // 32-bit edges from overflowing.
        std::int64_t w = ((fr - fl) * 96 + 1270) / 2540;
        std::int64_t h = ((fb - ft) * 96 + 1270) / 2540;
        const bool deviceKnown = devCx > 0 && devCy > 0 && mmCx > 0 && mmCy > 0;
        if (w > 0 && h > 0 && deviceKnown) {
            devPxPerMmX = double(devCx) / double(mmCx);
            devPxPerMmY = double(devCy) / double(mmCy);
            devX0 = fl / 100.0 * devPxPerMmX;
            devY0 = ft / 100.0 * devPxPerMmY;
            // The size of the frame in device pixels. On a device with 1920 pixels over 480 mm, 4
            // per mm, a frame of 25.4 mm covers 101.6 device pixels; shown as 96 picture pixels,
            // that makes devSx about 0.945.
            const double fw = (fr - fl) / 100.0 * devPxPerMmX;
            const double fh = (fb - ft) / 100.0 * devPxPerMmY;
            devSx = double(w) / fw;
            devSy = double(h) / fh;
        } else {
            // The edges of the bounds are inclusive, hence the + 1: from 0 to 99 is 100 pixels.
            // The scale stays 1 here, so device pixels are picture pixels, moved by the top-left
            // corner.
            w = br - bl + 1;
            h = bb - bt + 1;
            if (w <= 0 || h <= 0)
                invalid();
            devX0 = double(bl);
            devY0 = double(bt);
        }
        // Comes before the narrowing to int below, while w and h still hold their full 64-bit
        // values.
        checkPictureSize(w, h);
        out.width = static_cast<int>(w);
        out.height = static_cast<int>(h);

        // The count is a 16-bit field, so the table has at most 65535 slots, and its size is fixed
        // for the whole file.
        objects_.resize(head.u16(56));
        dc.font = defaultFont();
        useWorld = true;

        // Starts at the header record itself, which counts as a record and falls through record
        // without effect. The walk ends at the end record or at the end of the bytes, whichever
        // comes first.
        std::size_t at = 0;
        while (at < file.size()) {
            countRecord();
            if (!file.has(at, 8))
                invalid();
            const std::uint32_t type = file.u32(at);
            const std::uint32_t size = file.u32(at + 4);
            // A record holds at least its own type and size. Without this lower limit, a size of 0
            // would leave at where it is and read the same record again.
            if (size < 8 || !file.has(at, size))
                invalid();
            const View r(file.sub(at, size));
            at += size;
            if (type == kEof)
                break;
            record(type, r);
        }
    }

private:
    MetaPoint point16(const View &r, std::size_t at) const { return { double(r.s16(at)), double(r.s16(at + 2)) }; }
    MetaPoint point32(const View &r, std::size_t at) const { return { double(r.s32(at)), double(r.s32(at + 4)) }; }

    // `count` points of `size` bytes each from `at`, in picture pixels.
    std::vector<MetaPoint> points(const View &r, std::size_t at, std::uint64_t count, bool small)
    {
        const std::uint64_t size = small ? 4 : 8;
        if (!r.has(at, count * size))
            invalid();
        // Comes after the check that the record holds the points and before the reserve, so memory
        // is taken only for a count that has passed both tests.
        takePoints(count);
        std::vector<MetaPoint> pts;
        pts.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::size_t p = at + static_cast<std::size_t>(i * size);
            const MetaPoint logical = small ? point16(r, p) : point32(r, p);
            pts.push_back(toPicture(logical));
            // Kept in logical units so that poly can set the current position without undoing the
            // mapping.
            last_ = logical;
        }
        return pts;
    }

    void poly(const View &r, MetaCommand::Kind kind, bool small, bool fromCp)
    {
        const std::uint32_t count = r.u32(24);
        MetaCommand c = command(kind);
        // The start point has to be taken from dc.cp before that is moved to the last point of the
        // record further down.
        if (fromCp)
            c.points.push_back(toPicture(dc.cp));
        auto pts = points(r, 28, count, small);
        c.points.insert(c.points.end(), pts.begin(), pts.end());
        if (count > 0 && fromCp)
            dc.cp = last_;
        if (kind == MetaCommand::Bezier) {
            // A start point, then three points a curve; stray ones are dropped.
            if (c.points.size() < 4)
                return;
            // Ten points, a start and nine more, stay as they are; nine become 1 + 8 / 3 * 3 = 7,
            // a start and two curves.
            c.points.resize(1 + (c.points.size() - 1) / 3 * 3);
        }
        if (c.points.size() < 2)
            return;
        emit(std::move(c));
    }

    void polyPoly(const View &r, MetaCommand::Kind kind, bool small)
    {
        const std::uint32_t polys = r.u32(24);
        const std::uint32_t total = r.u32(28);
        if (!r.has(32, std::uint64_t(polys) * 4))
            invalid();
        MetaCommand c = command(kind);
        std::uint64_t sum = 0;
        // The check above has shown that the record holds all the counts, so this reserve is
        // bounded by the size of the record.
        c.counts.reserve(polys);
        for (std::uint32_t i = 0; i < polys; ++i) {
            const std::uint32_t n = r.u32(32 + 4 * std::size_t(i));
            sum += n;
            c.counts.push_back(n);
        }
        // The sum is kept in 64 bits so that large counts cannot wrap around to match. From here
        // on the counts can be used as slices of the point list.
        if (sum != total)
            invalid();
        c.points = points(r, 32 + 4 * std::size_t(polys), total, small);
        if (!c.points.empty())
            emit(std::move(c));
    }

    void create(std::uint32_t index, GdiObject o)
    {
        // The slot number comes from the file. One outside the table is ignored, so selecting it
        // later changes nothing either.
        if (index < objects_.size())
            objects_[index] = std::move(o);
    }

    // Reads a LOGFONTW that starts at `at`. A weight of 0 or less becomes 400, the normal weight,
    // and the face is a fixed field of 32 UTF-16 units that ends early at a NUL.
    static MetaFont logFontW(const View &r, std::size_t at)
    {
        MetaFont f;
        f.height = r.s32(at);
        f.weight = r.s32(at + 16);
        if (f.weight <= 0)
            f.weight = 400;
        f.italic = r.u8(at + 20) != 0;
        f.underline = r.u8(at + 21) != 0;
        f.strikeOut = r.u8(at + 22) != 0;
        f.face = utf16ToUtf8(r.sub(at + 28, 64), 32, true);
        return f;
    }

    void textOut(const View &r, bool wide)
    {
        const MetaPoint ref = point32(r, 36);
        const std::uint32_t chars = r.u32(44);
        const std::uint32_t offString = r.u32(48);
        const std::uint32_t options = r.u32(52);
        // The string is found through an offset from the start of the record, not behind the fixed
        // fields, and chars counts characters, hence two bytes each for wide text.
        const auto bytes = r.sub(offString, std::uint64_t(chars) * (wide ? 2 : 1));
        if (options & 2) { // the opaque rectangle, filled with the background colour
            MetaCommand fill = command(MetaCommand::FillRect);
            fill.brush = MetaBrush { false, dc.bkColor };
            setBox(fill, r.s32(56), r.s32(60), r.s32(64), r.s32(68));
            // The rectangle is emitted before the text so that it lies beneath it. It is drawn
            // even when there are no characters, which is why the test for zero characters comes
            // later.
            if (fill.bottomRight.x > fill.topLeft.x && fill.bottomRight.y > fill.topLeft.y)
                emit(std::move(fill));
        }
        if (chars == 0)
            return;
        text(ref, wide ? utf16ToUtf8(bytes, chars, false) : ansiToUtf8(bytes, false), dc.textAlign & kAlignUpdateCp);
    }

    void blit(const View &r, bool stretch)
    {
        const std::int32_t x = r.s32(24), y = r.s32(28), cx = r.s32(32), cy = r.s32(36);
        const std::uint32_t rop = r.u32(40);
        const std::uint32_t offBmi = r.u32(84), cbBmi = r.u32(88), offBits = r.u32(92), cbBits = r.u32(96);
        if (cbBmi == 0) {
            // No source: a pattern fill with the brush, or black or white.
            MetaCommand c = command(MetaCommand::FillRect);
            if (rop == 0x00000042)
                c.brush = MetaBrush { false, 0 };
            else if (rop == 0x00FF0062)
                c.brush = MetaBrush { false, 0xFFFFFF };
            else if (rop != 0x00F00021)
                return;
            // The far corner is added up in double, as position plus size can go beyond a 32-bit
            // int.
            setBox(c, x, y, double(x) + cx, double(y) + cy);
            emit(std::move(c));
            return;
        }
        const std::int32_t sx = r.s32(44), sy = r.s32(48);
        // The plain form of the record has no size for the source, so the destination's size in
        // logical units serves for both. The stretching form carries its own two fields at the
        // end.
        const std::int32_t sw = stretch ? r.s32(100) : cx;
        const std::int32_t sh = stretch ? r.s32(104) : cy;
        bitmap(r.sub(offBmi, cbBmi), r.sub(offBits, cbBits), toPicture({ double(x), double(y) }),
            toPicture({ double(x) + cx, double(y) + cy }), sx, sy, sw, sh);
    }

    // Offsets count from the start of the record, so the first parameter lies at 8, behind type
    // and size. The types ending in 16 share the code of the others and differ only in the width
    // of their coordinates.
    void record(std::uint32_t type, const View &r)
    {
        switch (type) {
        case kPolygon:
        case kPolygon16:
            poly(r, MetaCommand::Polygon, type == kPolygon16, false);
            break;
        case kPolyline:
        case kPolyline16:
            poly(r, MetaCommand::Polyline, type == kPolyline16, false);
            break;
        case kPolylineTo:
        case kPolylineTo16:
            poly(r, MetaCommand::Polyline, type == kPolylineTo16, true);
            break;
        case kPolyBezier:
        case kPolyBezier16:
            poly(r, MetaCommand::Bezier, type == kPolyBezier16, false);
            break;
        case kPolyBezierTo:
        case kPolyBezierTo16:
            poly(r, MetaCommand::Bezier, type == kPolyBezierTo16, true);
            break;
        case kPolyPolygon:
        case kPolyPolygon16:
            polyPoly(r, MetaCommand::PolyPolygon, type == kPolyPolygon16);
            break;
        case kPolyPolyline:
        case kPolyPolyline16:
            polyPoly(r, MetaCommand::PolyPolyline, type == kPolyPolyline16);
            break;
        case kRectangle:
            box(MetaCommand::Rectangle, r.s32(8), r.s32(12), r.s32(16), r.s32(20));
            break;
        case kEllipse:
            box(MetaCommand::Ellipse, r.s32(8), r.s32(12), r.s32(16), r.s32(20));
            break;
        case kRoundRect: {
            MetaCommand c = command(MetaCommand::RoundRect);
            setBox(c, r.s32(8), r.s32(12), r.s32(16), r.s32(20));
            // The sizes of the corners are lengths, so they are scaled with unitX and unitY and
            // made positive, without the origins being added.
            c.corner = { tame(std::abs(r.s32(24) * unitX())), tame(std::abs(r.s32(28) * unitY())) };
            emit(std::move(c));
            break;
        }
        case kMoveToEx:
            dc.cp = point32(r, 8);
            break;
        case kLineTo: {
            const MetaPoint to = point32(r, 8);
            MetaCommand c = command(MetaCommand::Polyline);
            c.points = { toPicture(dc.cp), toPicture(to) };
            // dc.cp moves after the command has taken its old value as the start; the other way
            // round, the line would have no length.
            dc.cp = to;
            emit(std::move(c));
            break;
        }
        case kSetWindowExtEx:
            // Both extents are taken or neither: with a zero in either field, the previous pair
            // stays in force.
            if (r.s32(8) != 0 && r.s32(12) != 0) {
                dc.wex = r.s32(8);
                dc.wey = r.s32(12);
            }
            break;
        case kSetWindowOrgEx:
            dc.wox = r.s32(8);
            dc.woy = r.s32(12);
            break;
        case kSetViewportExtEx:
            if (r.s32(8) != 0 && r.s32(12) != 0) {
                dc.vex = r.s32(8);
                dc.vey = r.s32(12);
            }
            break;
        case kSetViewportOrgEx:
            dc.vox = r.s32(8);
            dc.voy = r.s32(12);
            break;
        case kSetMapMode:
            setMapMode(r.u32(8));
            break;
        case kSetBkMode:
            dc.opaque = r.u32(8) == 2;
            break;
        case kSetPolyFillMode:
            dc.winding = r.u32(8) == 2;
            break;
        case kSetTextAlign:
            dc.textAlign = r.u32(8);
            break;
        case kSetTextColor:
            dc.textColor = colorRef(r.u32(8));
            break;
        case kSetBkColor:
            dc.bkColor = colorRef(r.u32(8));
            break;
        case kSaveDc:
            save();
            break;
        case kRestoreDc:
            restore(r.s32(8));
            break;
        case kSetWorldTransform:
        case kModifyWorldTransform: {
            const Xform x { r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28) };
            // One NaN or infinity would spoil dc.world for every later point, so the whole record
            // is dropped and the old transform stays.
            for (double v : { x.m11, x.m12, x.m21, x.m22, x.dx, x.dy })
                if (!std::isfinite(v))
                    return;
            // A set record is treated as mode 4, replace. Mode 1 resets to the identity, mode 2
            // applies the new map before the current one and mode 3 after it. For a doubling
            // combined with a current shift of 10, the point 1 goes to 12 in mode 2 and to 22 in
            // mode 3.
            const std::uint32_t mode = type == kSetWorldTransform ? 4 : r.u32(32);
            if (mode == 1)
                dc.world = Xform {};
            else if (mode == 2)
                dc.world = x.times(dc.world);
            else if (mode == 3)
                dc.world = dc.world.times(x);
            else if (mode == 4)
                dc.world = x;
            break;
        }
        case kCreatePen: {
            GdiObject o;
            o.kind = GdiObject::Pen;
            o.pen.style = penStyle(r.u32(12));
            o.pen.width = r.s32(16);
            o.pen.color = colorRef(r.u32(24));
            create(r.u32(8), o);
            break;
        }
        case kExtCreatePen: {
            GdiObject o;
            o.kind = GdiObject::Pen;
            // This record describes the pen through a brush; brush style 1 is hollow, so the pen
            // draws nothing whatever its dash style says.
            o.pen.style = r.u32(36) == 1 ? MetaPen::Null : penStyle(r.u32(28));
            o.pen.width = r.u32(32);
            o.pen.color = colorRef(r.u32(40));
            create(r.u32(8), o);
            break;
        }
        case kCreateBrushIndirect: {
            GdiObject o;
            o.kind = GdiObject::Brush;
            o.brush = brushOf(r.u32(12), r.u32(16));
            create(r.u32(8), o);
            break;
        }
        case kCreateMonoBrush:
        case kCreateDibPatternBrushPt: {
            GdiObject o;
            o.kind = GdiObject::Brush;
            // Stored as a hollow brush instead of being skipped: selecting it must replace the
            // previous brush, or shapes would be filled with a colour the file did not choose.
            o.brush.null = true;
            create(r.u32(8), o);
            break;
        }
        case kExtCreateFontIndirectW: {
            GdiObject o;
            o.kind = GdiObject::Font;
            o.font = logFontW(r, 12);
            create(r.u32(8), o);
            break;
        }
        case kSelectObject: {
            const std::uint32_t index = r.u32(8);
            // The high bit marks a stock object; the other bits are then its number and not a slot
            // of the table.
            if (index & 0x80000000u)
                select(stockObject(index & 0x7FFFFFFFu));
            else if (index < objects_.size())
                select(objects_[index]);
            break;
        }
        case kBeginPath:
            beginPath();
            break;
        case kEndPath:
            // Only ends the gathering. path_ is kept, as the record that fills or strokes it comes
            // afterwards.
            inPath_ = false;
            break;
        case kCloseFigure:
            closeFigure();
            break;
        case kFillPath:
        case kStrokeAndFillPath:
        case kStrokePath:
            paintPath(type != kStrokePath, type != kFillPath);
            break;
        case kSelectClipPath: // clipping is not applied; the path is used up
        case kAbortPath:
            abortPath();
            break;
        case kDeleteObject:
            create(r.u32(8), GdiObject {});
            break;
        case kExtTextOutA:
        case kExtTextOutW:
            textOut(r, type == kExtTextOutW);
            break;
        case kBitBlt:
        case kStretchBlt:
            blit(r, type == kStretchBlt);
            break;
        case kStretchDiBits: {
            const std::int32_t x = r.s32(24), y = r.s32(28);
            const std::int32_t cx = r.s32(72), cy = r.s32(76);
            // Header and pixels each come with an offset and a length of their own, counted from
            // the start of the record, so they need not lie next to each other.
            bitmap(r.sub(r.u32(48), r.u32(52)), r.sub(r.u32(56), r.u32(60)), toPicture({ double(x), double(y) }),
                toPicture({ double(x) + cx, double(y) + cy }), r.s32(32), r.s32(36), r.s32(40), r.s32(44));
            break;
        }
        default: // records that do not draw, or that this picture leaves out
            break;
        }
    }

    std::vector<GdiObject> objects_;
    MetaPoint last_;
};

// ---- Placeable Windows metafiles ----

enum WmfFunction : std::uint16_t {
    // Function numbers as stored in the records, compared with a 16-bit field of the file, so the
    // values are fixed by the format.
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

// Plays a Windows metafile. Unlike in enhanced files, records do not say which slot a new object
// takes, so this class keeps the set of free slots and has to hand them out just as Windows would.
// A slot is in free_ exactly when its object is of kind None.
class WmfPlayer : public Player {
public:
    void play(const View &file)
    {
        // The placeable header: bounding box in metafile units, units per inch.
        const std::int64_t left = file.s16(6), top = file.s16(8), right = file.s16(10), bottom = file.s16(12);
        const std::int64_t inch = file.u16(14);
        // inch is a divisor below, and the box must have a positive size, because its sides become
        // the window extents that scales divides by.
        if (inch == 0 || right <= left || bottom <= top)
            invalid();
        // A box of 1440 units at 1440 per inch gives 96 pixels. The division rounds down, so a
        // very small box would come to 0 without the lower limit of 1.
        const std::int64_t w = std::max<std::int64_t>(1, (right - left) * 96 / inch);
        const std::int64_t h = std::max<std::int64_t>(1, (bottom - top) * 96 / inch);
        checkPictureSize(w, h);
        out.width = static_cast<int>(w);
        out.height = static_cast<int>(h);

        // The ordinary header follows.
        if (!file.has(22, 18))
            invalid();
        const std::uint16_t type = file.u16(22);
        // The ordinary header starts behind the 22 bytes of the placeable one. Its type must be 1
        // or 2, and its size field counts 16-bit words, so 9 stands for the 18 bytes checked
        // above.
        if ((type != 1 && type != 2) || file.u16(24) != 9)
            invalid();
        objects_.resize(file.u16(22 + 10));
        for (std::size_t i = 0; i < objects_.size(); ++i)
            free_.insert(static_cast<std::uint16_t>(i));

        // The bounding box fills the picture; the file's own window records
        // may change that mapping, the viewport stays the picture.
        dc.mapMode = kAnisotropic;
        dc.wox = double(left);
        dc.woy = double(top);
        dc.wex = double(right - left);
        dc.wey = double(bottom - top);
        dc.vex = double(w);
        dc.vey = double(h);
        dc.font = defaultFont();

        std::size_t at = 22 + 18;
        while (at < file.size()) {
            countRecord();
            if (!file.has(at, 6))
                invalid();
            // Record sizes are in 16-bit words as well. Widening before doubling keeps a large
            // size from wrapping round to a small one, and the minimum of 6 bytes covers the size
            // and function fields and makes sure the loop moves on.
            const std::uint64_t size = std::uint64_t(file.u32(at)) * 2;
            const std::uint16_t function = file.u16(at + 4);
            if (size < 6 || !file.has(at, size))
                invalid();
            const View r(file.sub(at, size));
            at += static_cast<std::size_t>(size);
            if (function == kWmfEof)
                break;
            record(function, r);
        }
    }

private:
    // Parameters are stored last argument first, so y comes before x in single positions. Lists of
    // points are the exception; points reads x first.
    MetaPoint yx(const View &r, std::size_t at) const { return { double(r.s16(at + 2)), double(r.s16(at)) }; }

    std::vector<MetaPoint> points(const View &r, std::size_t at, std::uint64_t count)
    {
        if (!r.has(at, count * 4))
            invalid();
        takePoints(count);
        std::vector<MetaPoint> pts;
        pts.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::size_t p = at + static_cast<std::size_t>(i * 4);
            pts.push_back(toPicture({ double(r.s16(p)), double(r.s16(p + 2)) }));
        }
        return pts;
    }

    // Objects take the lowest free slot of the table, as they do on playback.
    void create(GdiObject o)
    {
        // With no free slot the object is dropped, and the table keeps the size given in the
        // header.
        if (free_.empty())
            return;
        // The set is ordered, so its first element is the lowest free slot. If slots 0 to 3 are
        // taken and 1 is deleted, the next object goes to 1. A different choice would make later
        // select records pick the wrong object.
        const std::uint16_t slot = *free_.begin();
        free_.erase(free_.begin());
        objects_[slot] = std::move(o);
    }

    // Box records list bottom, right, top, left.
    void boxRecord(MetaCommand::Kind kind, const View &r, std::size_t at)
    {
        box(kind, r.s16(at + 6), r.s16(at + 4), r.s16(at + 2), r.s16(at));
    }

    // A DIB as the rest of the record: header, colours, pixels.
    void dib(const View &r, std::size_t at, MetaPoint destA, MetaPoint destB, int sx, int sy, int sw, int sh)
    {
        // If at lies beyond the record, the length works out as 0 instead of wrapping around, and
        // sub then rejects the position.
        const View d(r.sub(at, r.size() - std::min(at, r.size())));
        const std::uint32_t header = d.u32(0);
        std::uint64_t colours = 0;
        std::uint64_t entry = 4;
        std::uint64_t masks = 0;
        if (header == 12) {
            const std::uint16_t bits = d.u16(10);
            colours = bits <= 8 ? (1u << bits) : 0;
            // The colour table of the core header has three bytes per entry, that of the later
            // headers four.
            entry = 3;
        } else if (header >= 40) {
            const std::uint16_t bits = d.u16(14);
            const std::uint32_t compression = d.u32(16);
            const std::uint32_t used = d.u32(32);
            // A zero in the field for used colours means the full table for depths up to 8 bits
            // and no table above that.
            colours = used != 0 ? used : (bits <= 8 ? (1u << bits) : 0);
            if (header == 40)
                masks = compression == 3 ? 12 : compression == 6 ? 16 : 0;
        } else {
            invalid();
        }
        // The record has no offset for the pixels, so it is added up from the parts before them. A
        // 40-byte header with 8 bits per pixel and no colour count gives 40 + 0 + 256 * 4 = 1064.
        // Masks are counted apart only for the 40-byte header.
        const std::uint64_t offBits = header + masks + colours * entry;
        if (offBits > d.size())
            invalid();
        const auto all = r.sub(at, d.size());
        bitmap(all.first(static_cast<std::size_t>(offBits)), all.subspan(static_cast<std::size_t>(offBits)), destA,
            destB, sx, sy, sw, sh);
    }

    void text(const View &r, MetaPoint at, std::size_t from, std::uint16_t count)
    {
        if (count == 0)
            return;
        Player::text(at, ansiToUtf8(r.sub(from, count), false), dc.textAlign & kAlignUpdateCp);
    }

    void record(std::uint16_t function, const View &r)
    {
        // Behind the 32-bit size and the 16-bit function number.
        constexpr std::size_t p = 6; // the parameters' start
        switch (function) {
        case kWmfPolygon:
        case kWmfPolyline: {
            MetaCommand c = command(function == kWmfPolygon ? MetaCommand::Polygon : MetaCommand::Polyline);
            c.points = points(r, p + 2, r.u16(p));
            if (c.points.size() >= 2)
                emit(std::move(c));
            break;
        }
        case kWmfPolyPolygon: {
            const std::uint16_t polys = r.u16(p);
            // Checks that all the counts lie in the record before any is read. The points start
            // right behind the last count, so their position depends on polys.
            if (!r.has(p + 2, std::uint64_t(polys) * 2))
                invalid();
            MetaCommand c = command(MetaCommand::PolyPolygon);
            std::uint64_t total = 0;
            for (std::uint16_t i = 0; i < polys; ++i) {
                const std::uint16_t n = r.u16(p + 2 + 2 * std::size_t(i));
                c.counts.push_back(n);
                total += n;
            }
            // total is the sum of the counts themselves, so the slices fit the list by
            // construction; points rejects the record if it is too short for them.
            c.points = points(r, p + 2 + 2 * std::size_t(polys), total);
            if (!c.points.empty())
                emit(std::move(c));
            break;
        }
        case kWmfRectangle:
            boxRecord(MetaCommand::Rectangle, r, p);
            break;
        case kWmfEllipse:
            boxRecord(MetaCommand::Ellipse, r, p);
            break;
        case kWmfRoundRect: {
            MetaCommand c = command(MetaCommand::RoundRect);
            // The corner's height and width come first, at p and p + 2, and the box follows as
            // bottom, right, top, left.
            setBox(c, r.s16(p + 10), r.s16(p + 8), r.s16(p + 6), r.s16(p + 4));
            c.corner = { tame(std::abs(r.s16(p + 2) * unitX())), tame(std::abs(r.s16(p) * unitY())) };
            emit(std::move(c));
            break;
        }
        case kWmfPatBlt: {
            const std::uint32_t rop = r.u32(p);
            MetaCommand c = command(MetaCommand::FillRect);
            if (rop == 0x00000042)
                c.brush = MetaBrush { false, 0 };
            else if (rop == 0x00FF0062)
                c.brush = MetaBrush { false, 0xFFFFFF };
            else if (rop != 0x00F00021)
                break;
            const double x = r.s16(p + 10), y = r.s16(p + 8), w = r.s16(p + 6), h = r.s16(p + 4);
            setBox(c, x, y, x + w, y + h);
            emit(std::move(c));
            break;
        }
        case kWmfMoveTo:
            dc.cp = yx(r, p);
            break;
        case kWmfLineTo: {
            const MetaPoint to = yx(r, p);
            MetaCommand c = command(MetaCommand::Polyline);
            c.points = { toPicture(dc.cp), toPicture(to) };
            dc.cp = to;
            emit(std::move(c));
            break;
        }
        case kWmfSetWindowOrg:
            dc.wox = r.s16(p + 2);
            dc.woy = r.s16(p);
            break;
        case kWmfOffsetWindowOrg:
            dc.wox += r.s16(p + 2);
            dc.woy += r.s16(p);
            break;
        case kWmfSetWindowExt:
            if (r.s16(p) != 0 && r.s16(p + 2) != 0) {
                // Height is stored before width. As in enhanced files, a zero in either field
                // leaves both extents unchanged.
                dc.wex = r.s16(p + 2);
                dc.wey = r.s16(p);
            }
            break;
        case kWmfScaleWindowExt: {
            const double yDenom = r.s16(p), yNum = r.s16(p + 2), xDenom = r.s16(p + 4), xNum = r.s16(p + 6);
            // The zero denominators would make the division fail, and the zero numerators would
            // leave an extent of 0 for scales to divide by.
            if (yDenom != 0 && xDenom != 0 && yNum != 0 && xNum != 0) {
                dc.wex = dc.wex * xNum / xDenom;
                dc.wey = dc.wey * yNum / yDenom;
            }
            break;
        }
        case kWmfSetMapMode:
            // The frame is the viewport: only the choice between equal and
            // free units along the axes matters here.
            if (r.u16(p) == kIsotropic || r.u16(p) == kAnisotropic)
                setMapMode(r.u16(p));
            break;
        case kWmfSetBkMode:
            dc.opaque = r.u16(p) == 2;
            break;
        case kWmfSetPolyFillMode:
            dc.winding = r.u16(p) == 2;
            break;
        case kWmfSetTextAlign:
            dc.textAlign = r.u16(p);
            break;
        case kWmfSetTextColor:
            dc.textColor = colorRef(r.u32(p));
            break;
        case kWmfSetBkColor:
            dc.bkColor = colorRef(r.u32(p));
            break;
        case kWmfSaveDc:
            save();
            break;
        case kWmfRestoreDc:
            restore(r.s16(p));
            break;
        case kWmfCreatePenIndirect: {
            GdiObject o;
            o.kind = GdiObject::Pen;
            o.pen.style = penStyle(r.u16(p));
            o.pen.width = r.s16(p + 2);
            o.pen.color = colorRef(r.u32(p + 6));
            create(o);
            break;
        }
        case kWmfCreateBrushIndirect: {
            GdiObject o;
            o.kind = GdiObject::Brush;
            o.brush = brushOf(r.u16(p), r.u32(p + 2));
            create(o);
            break;
        }
        case kWmfCreateFontIndirect: {
            GdiObject o;
            o.kind = GdiObject::Font;
            o.font.height = r.s16(p);
            o.font.weight = r.s16(p + 8);
            if (o.font.weight <= 0)
                o.font.weight = 400;
            o.font.italic = r.u8(p + 10) != 0;
            o.font.underline = r.u8(p + 11) != 0;
            o.font.strikeOut = r.u8(p + 12) != 0;
            const std::size_t face = p + 18;
            // The name may be cut short by the end of the record, so at most 32 bytes are taken
            // and fewer if less is left. A record that ends before the name starts is rejected by
            // sub.
            o.font.face = ansiToUtf8(r.sub(face, std::min<std::size_t>(32, r.size() - std::min(face, r.size()))), true);
            create(o);
            break;
        }
        case kWmfCreatePalette:
        case kWmfCreatePatternBrush:
        case kWmfDibCreatePatternBrush:
        case kWmfCreateRegion: {
            GdiObject o;
            // Each of these must take a slot even though it is not shown, or every object made
            // afterwards would sit one slot too low. Palettes and regions change nothing when
            // selected; pattern brushes act as hollow ones.
            o.kind
                = function == kWmfCreatePalette || function == kWmfCreateRegion ? GdiObject::Other : GdiObject::Brush;
            o.brush.null = true;
            create(o);
            break;
        }
        case kWmfSelectObject: {
            const std::uint16_t index = r.u16(p);
            if (index < objects_.size())
                select(objects_[index]);
            break;
        }
        case kWmfDeleteObject: {
            const std::uint16_t index = r.u16(p);
            // An empty slot is already in free_, so there is nothing to do for it. Emptying the
            // object and returning the slot belong together, as create overwrites whatever free_
            // hands out.
            if (index < objects_.size() && objects_[index].kind != GdiObject::None) {
                objects_[index] = GdiObject {};
                free_.insert(index);
            }
            break;
        }
        case kWmfTextOut: {
            const std::uint16_t count = r.u16(p);
            // The string is padded to an even length and its position stands behind it. With 5
            // characters the text takes 6 bytes, so after is 6 + 2 + 6 = 14.
            const std::size_t after = p + 2 + ((std::size_t(count) + 1) & ~std::size_t(1));
            text(r, yx(r, after), p + 2, count);
            break;
        }
        case kWmfExtTextOut: {
            const MetaPoint at = yx(r, p);
            const std::uint16_t count = r.u16(p + 4);
            const std::uint16_t options = r.u16(p + 6);
            std::size_t from = p + 8;
            // Either flag means that four coordinates stand before the text, so from has to skip
            // them even for a clipping rectangle, which is not applied. Unlike the box records,
            // this one lists left, top, right, bottom.
            if (options & 6) { // opaque or clipping rectangle present
                if (options & 2) {
                    MetaCommand fill = command(MetaCommand::FillRect);
                    fill.brush = MetaBrush { false, dc.bkColor };
                    setBox(fill, r.s16(from), r.s16(from + 2), r.s16(from + 4), r.s16(from + 6));
                    emit(std::move(fill));
                }
                from += 8;
            }
            text(r, at, from, count);
            break;
        }
        case kWmfStretchDib:
            // Read from the end backwards: destination x, y, width and height from p + 20 down to
            // p + 14, then the source from p + 12 down to p + 6. The next two record types have no
            // colour usage word, so their fields lie two bytes lower.
            dib(r, p + 22, toPicture({ double(r.s16(p + 20)), double(r.s16(p + 18)) }),
                toPicture({ double(r.s16(p + 20)) + r.s16(p + 16), double(r.s16(p + 18)) + r.s16(p + 14) }),
                r.s16(p + 12), r.s16(p + 10), r.s16(p + 8), r.s16(p + 6));
            break;
        case kWmfDibStretchBlt:
            // The form without a bitmap (one word longer than its parameters
            // need, no DIB) is a pattern fill; it is left out.
            if (r.size() <= p + 22)
                break;
            dib(r, p + 20, toPicture({ double(r.s16(p + 18)), double(r.s16(p + 16)) }),
                toPicture({ double(r.s16(p + 18)) + r.s16(p + 14), double(r.s16(p + 16)) + r.s16(p + 12) }),
                r.s16(p + 10), r.s16(p + 8), r.s16(p + 6), r.s16(p + 4));
            break;
        case kWmfDibBitBlt:
            if (r.size() <= p + 18)
                break;
            // There is one size for both sides in this record, so the width at p + 10 and the
            // height at p + 8 serve for destination and source alike.
            dib(r, p + 16, toPicture({ double(r.s16(p + 14)), double(r.s16(p + 12)) }),
                toPicture({ double(r.s16(p + 14)) + r.s16(p + 10), double(r.s16(p + 12)) + r.s16(p + 8) }),
                r.s16(p + 6), r.s16(p + 4), r.s16(p + 10), r.s16(p + 8));
            break;
        default: // records that do not draw, or that this picture leaves out
            break;
        }
    }

    // Its size is set once in play and stays, so every index held in free_ is valid.
    std::vector<GdiObject> objects_;
    std::set<std::uint16_t> free_;
};

} // namespace

Metafile readMetafile(std::span<const std::uint8_t> bytes)
{
    const View all(bytes);
    // An enhanced metafile opens with its header record and the " EMF"
    // signature; the header gives the file's length.
    if (all.size() >= 44 && all.u32(0) == 1 && all.u32(40) == 0x464D4520) {
        const std::uint32_t headerSize = all.u32(4);
        if (!all.has(0, 52))
            invalid();
        const std::uint32_t length = all.u32(48);
        // A file shorter than its header says counts as cut off and raises a read error, not the
        // invalid metafile error. Bytes beyond the stated length are ignored, since the player
        // gets only the first length bytes.
        if (length > all.size())
            throw vcl::EReadError();
        // The last header field used by play ends at byte 88, so a shorter header cannot be
        // played.
        if (headerSize < 88 || headerSize > length)
            invalid();
        EmfPlayer player;
        player.play(View(bytes.first(length)));
        // out is a member and not a local variable, so a plain return would copy the whole command
        // list; the move avoids that.
        return std::move(player.out);
    }
    // A Windows metafile is shown only with its placeable header, which
    // gives its size.
    if (all.size() >= 4 && all.u32(0) == 0x9AC6CDD7) {
        // The key is present, so the file is taken for a cut-off placeable metafile and raises the
        // read error. The ordinary header behind these 22 bytes is checked in play.
        if (all.size() < 22)
            throw vcl::EReadError();
        WmfPlayer player;
        player.play(all);
        return std::move(player.out);
    }
    invalid();
}

} // namespace formats
