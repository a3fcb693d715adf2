#pragma once

// The drawing state both kinds of metafile play their records on: the
// state that SaveDC keeps, the object table a file makes its pens, brushes
// and fonts in, the mapping from logical units to the picture's pixels, the
// path bracket, and the limits that bound a hostile file's work. Each
// format's player derives from Player and reads its own records.

#include "formats/byte_view.h"
#include "formats/metafile/metafile_reader.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace formats::metafile {

[[noreturn]] void invalid();

// A view of a file or a record whose reads past the end make the metafile
// invalid.
inline ByteView viewOf(std::span<const std::uint8_t> bytes)
{
    return ByteView(bytes, invalid);
}

// `v` within the coordinates a sane picture never leaves, 0 when it is not
// finite: keeps the painter's numbers finite whatever the file's transforms
// multiply.
double clampToPaintable(double v);

// Text as the records store it, as UTF-8: `chars` UTF-16 units, or
// code-page bytes; optionally up to the first NUL.
std::string utf16ToUtf8(std::span<const std::uint8_t> b, std::size_t chars, bool stopAtNul);
std::string ansiToUtf8(std::span<const std::uint8_t> b, bool stopAtNul);

// COLORREF (0x00BBGGRR) as 0xRRGGBB.
std::uint32_t colorRef(std::uint32_t c);
MetaPen::Style penStyle(std::uint32_t style);
MetaBrush brushOf(std::uint32_t style, std::uint32_t color);
MetaFont defaultFont();

// The raster operations of block transfers without a source that are
// shown: a fill with black, with white, or with the brush.
enum RasterOp : std::uint32_t {
    kRopBlackness = 0x00000042,
    kRopWhiteness = 0x00FF0062,
    kRopPatCopy = 0x00F00021,
};

struct Xform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    MetaPoint apply(MetaPoint p) const { return { p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy }; }
    // this, then `then`
    Xform times(const Xform &t) const
    {
        return { m11 * t.m11 + m12 * t.m21, m11 * t.m12 + m12 * t.m22, m21 * t.m11 + m22 * t.m21,
            m21 * t.m12 + m22 * t.m22, dx * t.m11 + dy * t.m21 + t.dx, dx * t.m12 + dy * t.m22 + t.dy };
    }
};

enum MapMode { kText = 1, kLoMetric, kHiMetric, kLoEnglish, kHiEnglish, kTwips, kIsotropic, kAnisotropic };

// The drawing state that SaveDC keeps and RestoreDC brings back.
struct DrawingState {
    int mapMode = kText;
    // The window (logical units) mapped onto the viewport (device pixels).
    MetaPoint windowOrigin;
    MetaPoint windowExtent { 1, 1 };
    MetaPoint viewportOrigin;
    MetaPoint viewportExtent { 1, 1 };
    Xform world;
    MetaPen pen;
    MetaBrush brush;
    MetaFont font;
    std::uint32_t textColor = 0;
    std::uint32_t backgroundColor = 0xFFFFFF;
    bool opaque = true; // background filled behind text and dashes
    bool winding = false;
    std::uint32_t textAlign = 0;
    MetaPoint currentPosition; // logical
};

struct GdiObject {
    enum Kind { None, Pen, Brush, Font, Other };
    Kind kind = None;
    MetaPen pen;
    MetaBrush brush;
    MetaFont font;
};

// State, objects and output shared by both kinds of file.
class Player {
public:
    Metafile out;
    DrawingState state;
    // Device pixels to picture pixels: the device pixel at the picture's
    // top-left, and picture pixels per device pixel.
    double deviceLeft = 0, deviceTop = 0;
    double pictureScaleX = 1, pictureScaleY = 1;
    // The device's size, for the mapping modes in physical units.
    double devicePixelsPerMmX = 96 / 25.4, devicePixelsPerMmY = 96 / 25.4;
    // The world transform (enhanced metafiles) applies before the window.
    bool applyWorldTransform = false;

    void countRecord();
    void takePoints(std::uint64_t n);

    MetaPoint toPicture(MetaPoint logical) const;
    // `count` points from `at`, x then y, of 16 bits (`small`) or 32 bits
    // each, in picture pixels; the last one read stays in lastPoint.
    std::vector<MetaPoint> points(const ByteView &r, std::int64_t at, std::uint64_t count, bool small);
    MetaPoint lastPoint; // logical
    // Picture pixels per logical unit along x and y (lengths such as pen
    // widths and font heights).
    double pixelsPerUnitX() const { return length(1, 0); }
    double pixelsPerUnitY() const { return length(0, 1); }

    // A command with the pen, brush and fill rule of this moment.
    MetaCommand command(MetaCommand::Kind kind) const;
    // Painted, or added to the path while a path bracket is open.
    void emit(MetaCommand c);

    void box(MetaCommand::Kind kind, double l, double t, double r, double b);
    // A box with corners rounded by ellipses `cornerW` by `cornerH` logical
    // units.
    void roundRect(double l, double t, double r, double b, double cornerW, double cornerH);
    // A line from the current position, which then moves to `to`.
    void lineTo(MetaPoint to);
    static void setBoxPicture(MetaCommand &c, MetaPoint a, MetaPoint b);
    void setBox(MetaCommand &c, double l, double t, double r, double b) const;
    // A block transfer without a source over the logical box.
    void patternBlit(std::uint32_t rop, double l, double t, double r, double b);

    // At `logicalAt`, or at the current position when the text alignment
    // says so.
    void text(MetaPoint logicalAt, std::string text);
    // A DIB (header and colours, then pixels) shown in the box from destA
    // to destB, the source rectangle counted from its top-left.
    void bitmap(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits, MetaPoint destA,
        MetaPoint destB, int srcX, int srcY, int srcW, int srcH);

    void saveState();
    // Negative: that many states back; positive: the n-th state saved.
    void restoreState(std::int64_t which);
    void select(const GdiObject &o);
    void setMapMode(std::uint32_t mode);

    // The object table: the pens, brushes and fonts a file creates, by the
    // handle its records select and delete them with, as many slots as its
    // header gives. A handle past the table's end is ignored.
    void resizeObjectTable(std::size_t slots);
    // Into the slot the record names (enhanced metafiles).
    void createObjectAt(std::uint32_t handle, GdiObject o);
    // Into the lowest free slot, as Windows metafiles are played; dropped
    // when no slot is free.
    void createObject(GdiObject o);
    void deleteObject(std::uint32_t handle);
    void selectObject(std::uint32_t handle);

protected:
    // Path brackets (enhanced metafiles): shapes drawn between BeginPath and
    // EndPath become figures of the path instead of being painted; a later
    // FillPath, StrokePath or StrokeAndFillPath paints it with the pen and
    // brush of that moment.
    bool inPath_ = false;
    MetaCommand path_;

    void beginPath();
    void closeFigure();
    void paintPath(bool fill, bool stroke);
    void abortPath();

private:
    void logicalToDeviceScale(double &sx, double &sy) const;
    double length(double x, double y) const;

    void pathPoint(MetaPoint p, std::uint8_t op);
    void pathStart(MetaPoint p);
    void pathLines(const std::vector<MetaPoint> &pts, std::size_t from, std::size_t count, bool close);
    void addToPath(const MetaCommand &c);
    // Adds the painting a command asks for to the file's total.
    void charge(const MetaCommand &c);

    std::size_t records_ = 0;
    std::uint64_t points_ = 0;
    std::int64_t bitmapPixels_ = 0;
    double painted_ = 0;
    std::vector<DrawingState> saved_;
    std::vector<GdiObject> objects_;
    std::set<std::uint32_t> freeSlots_; // the slots holding no object
};

} // namespace formats::metafile
