// The metafile reader's drawing model: shapes in picture pixels with the
// pen, brush and font of their moment, and the failures of bad files.

#include "formats/metafile/metafile_reader.h"
#include "formats/metafile/paint_cost.h"
#include "rtl/exceptions.h"
#include "tests/formats/metafile_writer.h"

#include <gtest/gtest.h>

using formats::MetaCommand;
using formats::MetaPen;
using formats::readMetafile;
using namespace mftest;

namespace {

std::string failureOf(const Bytes &bytes)
{
    try {
        (void)readMetafile(bytes);
    } catch (const vcl::Exception &e) {
        return e.Message();
    }
    return "(none)";
}

void expectBox(const MetaCommand &c, double l, double t, double r, double b)
{
    EXPECT_NEAR(c.topLeft.x, l, 0.01);
    EXPECT_NEAR(c.topLeft.y, t, 0.01);
    EXPECT_NEAR(c.bottomRight.x, r, 0.01);
    EXPECT_NEAR(c.bottomRight.y, b, 0.01);
}

TEST(MetafileReader, EnhancedShapesCarryThePenAndBrushOfTheirMoment)
{
    Emf emf(48, 48);
    emf.brush(1, 0, 0xFF0000).select(1).nullPen().rectangle(4, 4, 20, 20);
    emf.record(33, {}); // SaveDC
    emf.brush(2, 2, 0x0000FF).select(2).pen(3, 0, 3, 0x00FF00).select(3).ellipse(24, 4, 44, 20);
    emf.record(34, { -1 }); // RestoreDC: red brush, no pen again
    emf.record(40, { 1 }); // deleting a selected brush leaves it selected
    emf.poly16(86, { { 0, 30 }, { 10, 30 }, { 5, 40 } });
    emf.select(0x80000005u).poly16(87, { { 0, 44 }, { 47, 44 } });

    const formats::Metafile m = readMetafile(emf.bytes());
    EXPECT_EQ(m.width, 48);
    EXPECT_EQ(m.height, 48);
    ASSERT_EQ(m.commands.size(), 4u);

    const MetaCommand &rect = m.commands[0];
    EXPECT_EQ(rect.kind, MetaCommand::Rectangle);
    expectBox(rect, 4, 4, 20, 20);
    EXPECT_FALSE(rect.brush.null);
    EXPECT_EQ(rect.brush.color, 0xFF0000u);
    EXPECT_EQ(rect.pen.style, MetaPen::Null);

    const MetaCommand &ellipse = m.commands[1];
    EXPECT_EQ(ellipse.kind, MetaCommand::Ellipse);
    EXPECT_EQ(ellipse.brush.color, 0x0000FFu) << "a hatched brush fills solid in its colour";
    EXPECT_EQ(ellipse.pen.style, MetaPen::Solid);
    EXPECT_EQ(ellipse.pen.color, 0x00FF00u);
    EXPECT_NEAR(ellipse.pen.width, 3, 0.01);

    const MetaCommand &triangle = m.commands[2];
    EXPECT_EQ(triangle.kind, MetaCommand::Polygon);
    EXPECT_EQ(triangle.brush.color, 0xFF0000u);
    EXPECT_EQ(triangle.pen.style, MetaPen::Null);
    ASSERT_EQ(triangle.points.size(), 3u);
    EXPECT_NEAR(triangle.points[2].x, 5, 0.01);
    EXPECT_NEAR(triangle.points[2].y, 40, 0.01);

    EXPECT_EQ(m.commands[3].kind, MetaCommand::Polyline);
    EXPECT_TRUE(m.commands[3].brush.null);
}

TEST(MetafileReader, WindowAndViewportMapLogicalUnitsToPixels)
{
    Emf emf(48, 48);
    emf.record(17, { 8 }); // anisotropic
    emf.record(9, { 1000, 2000 }); // window extent
    emf.record(10, { 100, 0 }); // window origin
    emf.record(11, { 48, 48 }); // viewport extent
    emf.rectangle(100, 0, 600, 1000);
    emf.pen(1, 0, 100, 0).select(1).record(27, { 100, 2000 }).record(54, { 1100, 0 }); // MoveTo, LineTo
    emf.record(17, { 7 }); // isotropic: the smaller scale both ways
    emf.rectangle(100, 0, 600, 1000);

    const formats::Metafile m = readMetafile(emf.bytes());
    ASSERT_EQ(m.commands.size(), 3u);
    expectBox(m.commands[0], 0, 0, 24, 24);
    const MetaCommand &line = m.commands[1];
    ASSERT_EQ(line.points.size(), 2u);
    EXPECT_NEAR(line.points[0].y, 48, 0.01);
    EXPECT_NEAR(line.points[1].x, 48, 0.01);
    EXPECT_NEAR(line.pen.width, 4.8, 0.01) << "pen widths scale with the x unit";
    expectBox(m.commands[2], 0, 0, 12, 24);
}

TEST(MetafileReader, EnhancedTextBezierAndBitmap)
{
    Emf emf(48, 48);
    emf.font(1, -20, 700, true, u"Arial").select(1);
    emf.record(24, { colorRef(0x112233) }).record(22, { 6 | 24 }); // text colour; centre, baseline
    emf.record(18, { 1 }); // transparent background
    emf.text(24, 30, u"Ярославль 😀");
    emf.poly16(85, { { 0, 0 }, { 10, 20 }, { 20, 20 }, { 30, 0 }, { 99, 99 } }); // a stray fifth point
    emf.stretchDib(8, 8, 20, 10, 2, 1, { 0xFF0000, 0x0000FF });

    const formats::Metafile m = readMetafile(emf.bytes());
    ASSERT_EQ(m.commands.size(), 3u);
    const MetaCommand &text = m.commands[0];
    EXPECT_EQ(text.kind, MetaCommand::Text);
    EXPECT_EQ(text.text, "Ярославль 😀");
    EXPECT_NEAR(text.at.x, 24, 0.01);
    EXPECT_NEAR(text.font.height, -20, 0.01);
    EXPECT_EQ(text.font.weight, 700);
    EXPECT_TRUE(text.font.italic);
    EXPECT_EQ(text.font.face, "Arial");
    EXPECT_EQ(text.textColor, 0x112233u);
    EXPECT_EQ(text.textAlign, 30u);
    EXPECT_FALSE(text.opaque);

    EXPECT_EQ(m.commands[1].kind, MetaCommand::Bezier);
    EXPECT_EQ(m.commands[1].points.size(), 4u);

    const MetaCommand &bmp = m.commands[2];
    ASSERT_EQ(bmp.kind, MetaCommand::Bitmap);
    ASSERT_TRUE(bmp.bitmap);
    expectBox(bmp, 8, 8, 28, 18);
    EXPECT_EQ(bmp.bitmap->width, 2);
    EXPECT_EQ(bmp.bitmap->pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(bmp.bitmap->pixel(1, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(bmp.srcWidth, 2);
    EXPECT_EQ(bmp.srcHeight, 1);
}

TEST(MetafileReader, PathBracketCollectsFiguresUntilPainted)
{
    Emf emf(48, 48);
    emf.brush(1, 0, 0xFF0000).select(1);
    emf.record(59, {}); // BeginPath
    emf.record(27, { 0, 0 }).record(54, { 40, 0 }); // MoveTo, LineTo
    emf.poly16(88, { { 40, 20 }, { 20, 40 }, { 0, 40 } }); // PolyBezierTo16 from the current position
    emf.record(61, {}); // CloseFigure
    emf.rectangle(10, 10, 20, 20); // a figure of its own
    emf.record(60, {}); // EndPath
    emf.record(62, { 0, 0, 0, 0 }); // FillPath
    emf.rectangle(0, 0, 4, 4); // outside any bracket: painted as itself

    const formats::Metafile m = readMetafile(emf.bytes());
    ASSERT_EQ(m.commands.size(), 2u);
    const MetaCommand &path = m.commands[0];
    EXPECT_EQ(path.kind, MetaCommand::Path);
    EXPECT_EQ(path.pen.style, MetaPen::Null) << "filled, not stroked";
    EXPECT_EQ(path.brush.color, 0xFF0000u);
    using formats::kCloseAfter;
    using formats::kPathCurve;
    using formats::kPathLine;
    using formats::kPathMove;
    const std::vector<std::uint8_t> ops = { kPathMove, kPathLine, kPathCurve, kPathCurve, kPathCurve | kCloseAfter,
        kPathMove, kPathLine, kPathLine, kPathLine | kCloseAfter };
    EXPECT_EQ(path.ops, ops);
    ASSERT_EQ(path.points.size(), ops.size());
    EXPECT_NEAR(path.points[4].y, 40, 0.01);
    EXPECT_EQ(m.commands[1].kind, MetaCommand::Rectangle);
}

TEST(MetafileReader, PlaceableWindowsMetafile)
{
    // Half an inch at 1440 units per inch: 48 pixels.
    Wmf wmf(720, 720, 1440);
    wmf.brush(0, 0xFF0000).select(0).rectangle(0, 0, 360, 360);
    wmf.record(0x01F0, { 0 }); // delete: the next object takes slot 0 again
    wmf.font(-300, 400, false, "Times New Roman").select(0);
    wmf.text(15, 720, "\xDF\xF0\xEE\xF1\xEB\xE0\xE2\xEB\xFC"); // Ярославль in code page 1251
    wmf.stretchDib(360, 360, 360, 360, 1, 1, { 0x00FF00 });

    const formats::Metafile m = readMetafile(wmf.bytes());
    EXPECT_EQ(m.width, 48);
    EXPECT_EQ(m.height, 48);
    ASSERT_EQ(m.commands.size(), 3u);
    expectBox(m.commands[0], 0, 0, 24, 24);
    EXPECT_EQ(m.commands[0].brush.color, 0xFF0000u);
    const MetaCommand &text = m.commands[1];
    EXPECT_EQ(text.text, "Ярославль");
    EXPECT_EQ(text.font.face, "Times New Roman");
    EXPECT_NEAR(text.font.height, -20, 0.01);
    EXPECT_NEAR(text.at.x, 1, 0.01);
    EXPECT_NEAR(text.at.y, 48, 0.01);
    EXPECT_TRUE(text.opaque) << "the background mode starts opaque";
    ASSERT_EQ(m.commands[2].kind, MetaCommand::Bitmap);
    expectBox(m.commands[2], 24, 24, 48, 48);
    EXPECT_EQ(m.commands[2].bitmap->pixel(0, 0) & 0xFFFFFF, 0x00FF00u);
}

TEST(MetafileReader, FrameSize)
{
    Emf emf(200, 100);
    EXPECT_EQ(readMetafile(emf.bytes()).width, 200);
    EXPECT_EQ(readMetafile(emf.bytes()).height, 100);

    // Without a frame the device bounds give the size.
    Bytes noFrame = emf.bytes();
    for (std::size_t at = 24; at < 40; ++at)
        noFrame[at] = 0;
    EXPECT_EQ(readMetafile(noFrame).width, 200);

    // Sizes no machine can hold fail as out of memory, for both kinds.
    Bytes huge = Emf(1, 1).bytes();
    set32(huge, 32, 100'000'000);
    set32(huge, 36, 100'000'000);
    EXPECT_THROW(readMetafile(huge), vcl::EOSError);
    EXPECT_THROW(readMetafile(Wmf(32000, 32000, 1).bytes()), vcl::EOSError);
}

TEST(MetafileReader, BadFilesAreNotValidMetafiles)
{
    const std::string notValid = "Metafile is not valid";
    Bytes good = Emf(8, 8).rectangle(0, 0, 4, 4).bytes();

    Bytes truncatedRecord = Emf(8, 8).rectangle(0, 0, 4, 4).bytes(false);
    set32(truncatedRecord, 88 + 4, 100); // the rectangle claims more than the file holds

    Bytes zeroSize = good;
    set32(zeroSize, 88 + 4, 0);

    Bytes countPastEnd = Emf(8, 8).poly16(86, { { 0, 0 }, { 4, 0 }, { 4, 4 } }).bytes();
    set32(countPastEnd, 88 + 24, 1000);

    Bytes hugeCount = countPastEnd;
    set32(hugeCount, 88 + 24, 0xFFFFFFFFu);

    Bytes polyCounts = Emf(8, 8).record(91, { 0, 0, 0, 0, 2, 3, 2, 2, 0, 0, 0 }).bytes();
    set32(polyCounts, 88 + 36, 5); // the counts add up to more than the points

    Bytes headerTooBig = good;
    set32(headerTooBig, 4, 100000);

    Bytes wmfZero = Wmf(96, 96, 96).rectangle(0, 0, 4, 4).bytes();
    set32(wmfZero, 40, 0);
    Bytes wmfPastEnd = Wmf(96, 96, 96).rectangle(0, 0, 4, 4).bytes();
    set32(wmfPastEnd, 40, 1000);
    Bytes wmfInch = Wmf(96, 96, 0).bytes();
    Bytes wmfNoHeader = Wmf(96, 96, 96).bytes();
    wmfNoHeader.resize(30);
    Bytes wmfTextPastEnd = Wmf(96, 96, 96).text(0, 0, "abc").bytes();
    wmfTextPastEnd[40 + 6 + 4] = 200; // 200 characters in a record of three

    Bytes tooManySaves = Emf(8, 8).bytes(false);
    for (int i = 0; i < 10'001; ++i) {
        put32(tooManySaves, 33);
        put32(tooManySaves, 8);
    }
    set32(tooManySaves, 48, static_cast<std::uint32_t>(tooManySaves.size()));

    Bytes tooManyRecords = Emf(8, 8).bytes(false);
    for (std::size_t i = 0; i <= formats::kMaxMetafileRecords; ++i) {
        put32(tooManyRecords, 18);
        put32(tooManyRecords, 12);
        put32(tooManyRecords, 1);
    }
    set32(tooManyRecords, 48, static_cast<std::uint32_t>(tooManyRecords.size()));

    // Each rectangle fills the whole picture: painting enough of them is
    // more work than any sane picture asks for.
    Emf overpainted(100, 100);
    for (int i = 0; i <= 20'000; ++i)
        overpainted.rectangle(0, 0, 100, 100);

    const Bytes bmp = { 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    const struct {
        const char *name;
        Bytes bytes;
        std::string failure;
    } rows[] = {
        { "empty file", {}, notValid },
        { "a bitmap", bmp, notValid },
        { "text", Bytes { 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd' }, notValid },
        { "record past the end", truncatedRecord, notValid },
        { "zero-size record", zeroSize, notValid },
        { "point count past the end", countPastEnd, notValid },
        { "huge point count", hugeCount, notValid },
        { "poly-polygon counts past the points", polyCounts, notValid },
        { "header record past the end", headerTooBig, notValid },
        { "too many saved states", tooManySaves, notValid },
        { "too many records", tooManyRecords, notValid },
        { "plain Windows metafile without placeable header", Wmf(96, 96, 96).rectangle(0, 0, 4, 4).bytes(false),
            notValid },
        { "WMF zero-size record", wmfZero, notValid },
        { "WMF record past the end", wmfPastEnd, notValid },
        { "WMF zero units per inch", wmfInch, notValid },
        { "WMF without its ordinary header", wmfNoHeader, notValid },
        { "WMF text past its record", wmfTextPastEnd, notValid },
        { "EMF shorter than its header says", Bytes(good.begin(), good.end() - 20), "Stream read error" },
        { "placeable header cut short", Bytes { 0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0 }, "Stream read error" },
    };
    for (const auto &row : rows)
        EXPECT_EQ(failureOf(row.bytes), row.failure) << row.name;
    EXPECT_EQ(failureOf(good), "(none)");
}

TEST(MetafileReader, UnknownRecordsAreSkipped)
{
    Emf emf(8, 8);
    emf.record(70, { 1, 2, 3 }).record(0x7777, {}).rectangle(0, 0, 4, 4); // a comment, a made-up type
    Wmf wmf(96, 96, 96);
    wmf.record(0x0817, { 1, 2, 3, 4, 5, 6, 7, 8 }).rectangle(0, 0, 4, 4); // an arc
    EXPECT_EQ(readMetafile(emf.bytes()).commands.size(), 1u);
    EXPECT_EQ(readMetafile(wmf.bytes()).commands.size(), 1u);
}

} // namespace

namespace {

using formats::MetaPoint;

std::string partsText(const std::vector<std::vector<MetaPoint>> &parts)
{
    std::string s;
    for (const auto &part : parts) {
        s += "|";
        for (const MetaPoint &p : part) {
            s += ' ';
            s += std::to_string(p.x).substr(0, 4);
            s += ',';
            s += std::to_string(p.y).substr(0, 4);
        }
    }
    return s;
}

TEST(MetafileStrokeMerge, PointsAndRepeatsWithinADevicePixelAreLeftOut)
{
    // Picture points drawn ten times larger: a device pixel is 0.1 wide.
    const formats::PaintSize device { 100, 100, 10, 10, true };
    struct Row {
        const char *what;
        std::vector<MetaPoint> line;
        bool solid;
        std::string parts;
    };
    const Row rows[] = {
        { "points in the pixel of the one kept before are left out",
            { { 0, 0 }, { 0.01, 0.02 }, { 0.05, 0.05 }, { 0.5, 0.5 }, { 0.52, 0.51 }, { 1, 0 } }, true,
            "| 0.00,0.00 0.50,0.50 1.00,0.00" },
        { "the last point is kept even in the same pixel", { { 0, 0 }, { 0.5, 0 }, { 0.51, 0 } }, true,
            "| 0.00,0.00 0.50,0.00 0.51,0.00" },
        { "a solid pen draws a segment gone over again once", { { 0, 0 }, { 1, 1 }, { 0, 0 }, { 1, 1 }, { 2, 0 } },
            true, "| 0.00,0.00 1.00,1.00| 1.00,1.00 2.00,0.00" },
        { "a dashed pen keeps its way", { { 0, 0 }, { 1, 1 }, { 0, 0 }, { 1, 1 } }, false,
            "| 0.00,0.00 1.00,1.00 0.00,0.00 1.00,1.00" },
        { "a line within one pixel stays a dot", { { 0, 0 }, { 0.01, 0 }, { 0, 0.01 }, { 0, 0 } }, true,
            "| 0.00,0.00 0.00,0.00" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto parts = formats::mergeToDevicePixels(row.line, device, 10, row.solid);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(partsText(*parts), row.parts);
    }
}

TEST(MetafileStrokeMerge, GivesUpOnceTheKeptLineCostsMoreThanAllowed)
{
    const formats::PaintSize device { 100, 100, 10, 10, true };
    std::vector<MetaPoint> line;
    for (int i = 0; i < 100'000; ++i)
        line.push_back({ double(i % 2 ? 10 : 0), i * 0.1 }); // every segment new
    const std::vector<MetaPoint> few(line.begin(), line.begin() + 3);
    const double fewCost = formats::paintCost(
        [&] {
            MetaCommand c;
            c.kind = MetaCommand::Polyline;
            c.pen.width = 1;
            c.points = few;
            return c;
        }(),
        device);
    EXPECT_TRUE(formats::mergeToDevicePixels(few, device, 10, true, 2 * fewCost).has_value());
    EXPECT_FALSE(formats::mergeToDevicePixels(line, device, 10, true, 100 * fewCost).has_value());
}

} // namespace
