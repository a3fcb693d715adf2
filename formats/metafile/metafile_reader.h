#pragma once

// Reads a Windows metafile (enhanced, or placeable Windows metafile) into a
// small drawing model: the shapes, texts and bitmaps it draws, already mapped
// to the picture's pixels, each with the pen, brush and font of its moment.
// Playing the model is left to whoever has a painter.

#include "formats/raster.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace formats {

struct MetaPoint {
    double x = 0;
    double y = 0;
};

struct MetaPen {
    enum Style { Solid, Dash, Dot, DashDot, DashDotDot, Null };
    Style style = Solid;
    std::uint32_t color = 0; // 0xRRGGBB
    double width = 0; // in pixels; 0 draws one pixel wide
};

struct MetaBrush {
    bool null = false;
    std::uint32_t color = 0xFFFFFF; // 0xRRGGBB
};

struct MetaFont {
    // In pixels. Negative: the characters' height; positive: the cell's
    // (characters plus internal leading); zero: the default size.
    double height = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::string face; // UTF-8
};

// Text alignment flags as the metafile states them.
enum MetaTextAlign : std::uint32_t {
    kAlignUpdateCp = 1,
    kAlignRight = 2,
    kAlignCenter = 6,
    kAlignBottom = 8,
    kAlignBaseline = 24,
};

// How a path reaches each of its points; a curve takes three points (two
// controls, then its end). kCloseAfter closes the figure after the point.
enum MetaPathOp : std::uint8_t {
    kPathMove = 0,
    kPathLine = 1,
    kPathCurve = 2,
    kCloseAfter = 0x80,
};

struct MetaCommand {
    enum Kind {
        Polygon, // points, closed and filled
        Polyline, // points, open
        PolyPolygon, // points split by counts, filled together
        PolyPolyline, // points split by counts, each open
        Bezier, // points: start, then three per curve
        Rectangle, // box
        RoundRect, // box, corner = ellipse width and height of the corners
        Ellipse, // box
        FillRect, // box filled with the brush, no outline (block transfers)
        Text, // at, text, font, textColor, textAlign, opaque/bkColor
        Bitmap, // box = destination, bitmap, source
        Path, // points with ops: figures of lines and curves, filled and/or stroked
    };
    Kind kind = Polygon;
    MetaPen pen;
    MetaBrush brush;
    bool winding = false; // polygon fill rule: winding, else alternate

    std::vector<MetaPoint> points;
    std::vector<std::uint32_t> counts;
    std::vector<std::uint8_t> ops; // one MetaPathOp a point (Path)
    MetaPoint topLeft; // box
    MetaPoint bottomRight;
    MetaPoint corner;

    MetaPoint at;
    std::string text; // UTF-8
    MetaFont font;
    std::uint32_t textColor = 0;
    std::uint32_t textAlign = 0;
    bool opaque = false; // background filled behind text and dashes
    std::uint32_t bkColor = 0xFFFFFF;

    std::shared_ptr<const Raster> bitmap;
    // The part of the bitmap shown, in its pixels from the top-left.
    int srcX = 0;
    int srcY = 0;
    int srcWidth = 0;
    int srcHeight = 0;
};

struct Metafile {
    int width = 0; // picture size in pixels (96 per inch)
    int height = 0;
    std::vector<MetaCommand> commands;
};

// Limits no sane metafile reaches; a file past them is refused as not valid,
// so hostile counts cannot make the reader or the painter work without end.
inline constexpr std::size_t kMaxMetafileRecords = 1'000'000;
inline constexpr std::size_t kMaxMetafilePoints = 4'000'000;
inline constexpr std::size_t kMaxMetafilePathPoints = 65'536;
inline constexpr std::int64_t kMaxMetafileBitmapPixels = 64'000'000;
// The painting a file may ask for, in pixels touched (each shape's filled box
// within the picture, each line's length times its width): so many times the
// picture's area, within a floor and a ceiling.
inline constexpr double kMetafilePaintPerPixel = 128;
inline constexpr double kMinMetafilePaint = 2e8;
inline constexpr double kMaxMetafilePaint = 2e9;

// Fails with EInvalidGraphic "Metafile is not valid" when the bytes are no
// enhanced metafile and no placeable Windows metafile, or a record does not
// fit; EReadError "Stream read error" when the file is shorter than its own
// header says; EOSError (out of memory) when the picture is too large.
Metafile readMetafile(std::span<const std::uint8_t> bytes);

} // namespace formats
