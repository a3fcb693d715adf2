#include "formats/rtf/rtf_reader.h"
#include "tests/formats/rich_text_test_support.h"

#include <gtest/gtest.h>

using formats::readRtf;
using rtftest::bytesOf;

namespace {

formats::RichDocument read(const std::string &rtf)
{
    auto doc = readRtf(bytesOf(rtf));
    EXPECT_TRUE(doc.has_value());
    return doc.value_or(formats::RichDocument {});
}

std::string textOf(const formats::Paragraph &p)
{
    std::string text;
    for (const formats::TextRun &run : p.runs)
        text += run.text;
    return text;
}

std::string cellText(const formats::TableCell &cell)
{
    std::string text;
    for (const formats::Paragraph &p : cell.paragraphs)
        text += (text.empty() ? "" : "|") + textOf(p);
    return text;
}

// Each producer's way of writing a row of two cells, the first of two
// paragraphs: the table stands between the paragraphs around it.
TEST(RtfTables, EachProducersRowsBecomeATableBetweenItsParagraphs)
{
    const struct {
        const char *name;
        std::string rtf;
    } cases[] = {
        { "pandoc",
            R"({\rtf1 before\par \trowd \trgaph120\cellx1500\cellx3000 {{\pard\intbl a1\par}{\pard\intbl a2\par} \cell}{{\pard\intbl b\par} \cell}\intbl\row\pard after\par})" },
        { "LibreOffice",
            R"({\rtf1 before\par\trowd\trqc\cellx1500\cellx3000\pard\plain\intbl a1\par\pard\plain\intbl a2\cell\pard\plain\intbl b\cell\row\pard after\par})" },
        { "AbiWord",
            R"({\rtf1\pard\itap0 before\par\trowd \itap1\trgaph36\trql\cellx1500\cellx3000 \pard\intbl\itap1{a1\par a2}\cell{\*\abiendcell}\pard\intbl\itap1{b}\cell{\*\abiendcell}\row\pard\itap0 after\par})" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const formats::RichDocument doc = read(c.rtf);
        ASSERT_EQ(doc.paragraphs.size(), 3u);
        EXPECT_EQ(textOf(doc.paragraphs[0]), "before");
        ASSERT_EQ(doc.paragraphs[1].table, 0u);
        EXPECT_TRUE(doc.paragraphs[1].runs.empty());
        EXPECT_EQ(textOf(doc.paragraphs[2]), "after");
        ASSERT_EQ(doc.tables.size(), 1u);
        const formats::Table &table = doc.tables[0];
        ASSERT_EQ(table.rows.size(), 1u);
        ASSERT_EQ(table.rows[0].cells.size(), 2u);
        EXPECT_EQ(cellText(table.rows[0].cells[0]), "a1|a2");
        EXPECT_EQ(cellText(table.rows[0].cells[1]), "b");
        EXPECT_EQ(table.rows[0].cells[0].rightTwips, 1500);
        EXPECT_EQ(table.rows[0].cells[1].rightTwips, 3000);
        EXPECT_EQ(table.columnEdgesTwips, (std::vector<int> { 1500, 3000 }));
        EXPECT_EQ(doc.plainText(), "before\na1 a2\tb\nafter");
    }
}

TEST(RtfTables, CellsKeepBordersShadingPaddingAndRowsTheirPlace)
{
    const formats::RichDocument doc = read(
        R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
        R"(\trowd\trqr\trleft300\trgaph60\clbrdrt\brdrs\brdrw10\brdrcf1\clbrdrl\brdrs\clbrdrb\brdrnone\clcbpat2\clpadl57\clpadt20\cellx1500)"
        R"(\trbrdrt\brdrs\brdrw30\cellx3000\intbl x\cell y\cell\row\trowd\cellx2000\intbl z\cell\row})");
    ASSERT_EQ(doc.tables.size(), 1u);
    const formats::Table &table = doc.tables[0];
    ASSERT_EQ(table.rows.size(), 2u);
    const formats::TableRow &row = table.rows[0];
    EXPECT_EQ(row.alignment, formats::Alignment::Right);
    EXPECT_EQ(row.leftTwips, 300);
    EXPECT_EQ(row.gapTwips, 60);
    const formats::TableCell &cell = row.cells[0];
    EXPECT_EQ(cell.top.widthTwips, 10);
    EXPECT_EQ(cell.top.color, 0xFF0000u);
    EXPECT_EQ(cell.left.widthTwips, 15); // a style without a width: a hairline
    EXPECT_FALSE(cell.left.color);
    EXPECT_EQ(cell.bottom.widthTwips, 0);
    EXPECT_EQ(cell.right.widthTwips, 0);
    EXPECT_EQ(cell.shading, 0x0000FFu);
    EXPECT_EQ(cell.paddingTwips[1], 57);
    EXPECT_EQ(cell.paddingTwips[0], 20);
    // A row's own border is not the next cell's.
    EXPECT_EQ(row.cells[1].top.widthTwips, 0);
    // The second row's edge joins the grid.
    EXPECT_EQ(table.leftTwips, 0);
    EXPECT_EQ(table.columnEdgesTwips, (std::vector<int> { 1500, 2000, 3000 }));
    EXPECT_EQ(cellText(table.rows[1].cells[0]), "z");
}

TEST(RtfTables, NestedTablesStandInTheirOuterCell)
{
    // As a word processor writes a table in a cell: the inner cells end in
    // \nestcell, the inner row's definition follows them, starred, up to
    // \nestrow, and readers without nested tables read \nonesttables.
    const formats::RichDocument doc = read(
        R"({\rtf1\trowd\cellx4000\cellx6000\pard\intbl outer\par\pard\intbl\itap2 p\nestcell q\nestcell{\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}{\nonesttables\par})"
        R"(\pard\intbl\itap2 r\nestcell s\nestcell{\*\nesttableprops\trowd\cellx1500\cellx2000\nestrow}{\nonesttables\par})"
        R"(\pard\intbl after\cell x\cell\row})");
    ASSERT_EQ(doc.tables.size(), 2u);
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    ASSERT_EQ(doc.paragraphs[0].table, 1u);
    const formats::TableRow &outer = doc.tables[1].rows.at(0);
    ASSERT_EQ(outer.cells.size(), 2u);
    EXPECT_EQ(outer.cells[0].rightTwips, 4000);
    ASSERT_EQ(outer.cells[0].paragraphs.size(), 3u);
    EXPECT_EQ(textOf(outer.cells[0].paragraphs[0]), "outer");
    EXPECT_EQ(outer.cells[0].paragraphs[1].table, 0u);
    EXPECT_EQ(textOf(outer.cells[0].paragraphs[2]), "after");
    EXPECT_EQ(cellText(outer.cells[1]), "x");
    const formats::Table &inner = doc.tables[0];
    ASSERT_EQ(inner.rows.size(), 2u);
    EXPECT_EQ(cellText(inner.rows[0].cells[0]), "p");
    EXPECT_EQ(cellText(inner.rows[1].cells[1]), "s");
    EXPECT_EQ(inner.columnEdgesTwips, (std::vector<int> { 1000, 1500, 2000 }));
    EXPECT_EQ(doc.plainText(), "outer p\tq r\ts after\tx");

    // A table nested deeper reads in its cell, a cell a tab, and leaves the
    // tables around it as they are.
    const formats::RichDocument deep = read(
        R"({\rtf1\trowd\cellx4000\pard\intbl\itap2 a\nestcell)"
        R"(\pard\intbl\itap3 b\nestcell c\nestcell{\*\nesttableprops\trowd\cellx100\cellx200\nestrow})"
        R"(\pard\intbl\itap2 d\nestcell{\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}\pard\intbl\cell\row})");
    ASSERT_EQ(deep.tables.size(), 2u);
    EXPECT_EQ(deep.tables[0].columnEdgesTwips, (std::vector<int> { 1000, 2000 }));
    EXPECT_EQ(deep.tables[1].columnEdgesTwips, (std::vector<int> { 4000 }));
    EXPECT_EQ(deep.plainText(), "a\tb\tc\t d");
}

TEST(RtfTables, MergedCellsAlignmentAndRowHeights)
{
    // Two rows as LibreOffice writes a cell merged down (\clvmgf, then
    // \clvmrg below it) and as older writers merge across (\clmgf, then
    // \clmrg): the cell merged across widens the first to its edge.
    const formats::RichDocument doc = read(
        R"({\rtf1\trowd\trrh400\clvmgf\clvertalc\cellx1000\clmgf\clvertalb\cellx2000\clmrg\clbrdrr\brdrs\cellx3000)"
        R"(\pard\intbl a\cell b\cell\cell\row)"
        R"(\trowd\trrh-300\clvmrg\cellx1000\clvertalt\cellx2000\cellx3000\pard\intbl\cell c\cell d\cell\row})");
    ASSERT_EQ(doc.tables.size(), 1u);
    const formats::Table &table = doc.tables[0];
    ASSERT_EQ(table.rows.size(), 2u);
    const formats::TableRow &top = table.rows[0];
    EXPECT_EQ(top.heightTwips, 400);
    EXPECT_EQ(table.rows[1].heightTwips, -300);
    ASSERT_EQ(top.cells.size(), 2u);
    EXPECT_EQ(top.cells[0].verticalMerge, formats::VerticalMerge::First);
    EXPECT_EQ(top.cells[0].verticalAlignment, formats::CellAlignment::Center);
    EXPECT_EQ(top.cells[1].rightTwips, 3000);
    EXPECT_EQ(top.cells[1].right.widthTwips, 15); // the merged cell's right border
    EXPECT_EQ(top.cells[1].verticalAlignment, formats::CellAlignment::Bottom);
    EXPECT_EQ(cellText(top.cells[1]), "b");
    const formats::TableRow &below = table.rows[1];
    ASSERT_EQ(below.cells.size(), 3u);
    EXPECT_EQ(below.cells[0].verticalMerge, formats::VerticalMerge::Continue);
    EXPECT_EQ(below.cells[1].verticalMerge, formats::VerticalMerge::None);
    EXPECT_EQ(below.cells[1].verticalAlignment, formats::CellAlignment::Top);
    EXPECT_EQ(table.columnEdgesTwips, (std::vector<int> { 1000, 2000, 3000 }));

    // A cell merged across that holds text keeps it after the first's; a
    // \clmrg with no cell on its left is a cell of its own.
    const formats::RichDocument text
        = read(R"({\rtf1\trowd\clmrg\cellx1000\clmgf\cellx2000\clmrg\cellx3000\pard\intbl a\cell b\cell c\cell\row})");
    ASSERT_EQ(text.tables.size(), 1u);
    ASSERT_EQ(text.tables[0].rows[0].cells.size(), 2u);
    EXPECT_EQ(cellText(text.tables[0].rows[0].cells[0]), "a");
    EXPECT_EQ(cellText(text.tables[0].rows[0].cells[1]), "b|c");
}

TEST(RtfTables, HostileTablesStayWithinTheirBounds)
{
    // A row of more cells than a row may hold: the rest join the last.
    std::string wide = R"({\rtf1\trowd)";
    for (int i = 1; i <= 200; ++i)
        wide += "\\cellx" + std::to_string(i * 20);
    for (int i = 0; i < 200; ++i)
        wide += "\\intbl c\\cell";
    wide += "\\row}";
    formats::RichDocument doc = read(wide);
    ASSERT_EQ(doc.tables.size(), 1u);
    ASSERT_EQ(doc.tables[0].rows[0].cells.size(), formats::kMaxRowCells);
    EXPECT_EQ(doc.tables[0].rows[0].cells.back().paragraphs.size(), 200 - formats::kMaxRowCells + 1);

    // More cells than a document may hold: the rows past them are shown as
    // paragraphs, and no text is lost.
    std::string many = R"({\rtf1)";
    const std::size_t rows = formats::kMaxTableCells / 2 + 10;
    for (std::size_t i = 0; i < rows; ++i)
        many += R"(\trowd\cellx1000\cellx2000\intbl a\cell b\cell\row)";
    many += "}";
    doc = read(many);
    std::size_t cells = 0;
    for (const formats::Table &t : doc.tables)
        for (const formats::TableRow &r : t.rows)
            cells += r.cells.size();
    EXPECT_LE(cells, formats::kMaxTableCells);
    std::size_t grid = 0;
    for (const formats::Table &t : doc.tables)
        grid += t.rows.size() * t.columnEdgesTwips.size();
    EXPECT_LE(grid, formats::kMaxTableGrid);
    std::size_t loose = 0;
    for (const formats::Paragraph &p : doc.paragraphs)
        loose += !p.table;
    EXPECT_EQ(cells + loose, 2 * rows);

    // Edges that do not grow, far out of range, and cells with no
    // definition: every cell still ends right of the one before.
    doc = read(
        R"({\rtf1\trowd\cellx-99999999\cellx500\cellx400\cellx99999999\intbl a\cell b\cell c\cell d\cell e\cell\row})");
    ASSERT_EQ(doc.tables.size(), 1u);
    int edge = doc.tables[0].rows[0].leftTwips;
    for (const formats::TableCell &cell : doc.tables[0].rows[0].cells) {
        EXPECT_GT(cell.rightTwips, edge);
        EXPECT_LE(cell.rightTwips, 2 * 31680);
        edge = cell.rightTwips;
    }
}

TEST(RtfPictures, EachProducersPictureIsReadOnceAtItsShownSize)
{
    const struct {
        const char *name;
        std::string rtf;
        formats::PictureFormat format;
        int width, height; // twips
    } cases[] = {
        { "pandoc", R"({\rtf1 a{\pict\pngblip\picw120\pich90\picwgoal1800\pichgoal1350 89504e47 0d0a}b})",
            formats::PictureFormat::Png, 1800, 1350 },
        { "AbiWord",
            R"({\rtf1 a{\*\shppict{\pict\pngblip\picw120\pich90\picwgoal2400\picscalex75\pichgoal1800\picscaley74 \bliptag10000{\*\blipuid 00000000000000000000000000002710}89504e470d0a}}b})",
            formats::PictureFormat::Png, 1800, 1332 },
        { "LibreOffice from .docx",
            R"({\rtf1 a{\*\shppict{\pict{\*\picprop{\sp{\sn wzName}{\sv }}}\picscalex100\picscaley99\picw120\pich90\picwgoal1800\pichgoal1350\jpegblip ffd8ff e0}}{\nonshppict{\pict\picw120\pich90\wmetafile8 0100090000}}b})",
            formats::PictureFormat::Jpeg, 1800, 1336 },
        { "LibreOffice from .odt",
            R"({\rtf1 a{\field{\*\fldinst SHAPE }{\fldrslt{\shp{\*\shpinst\shpleft0\shptop-1350\shpright1799\shpbottom-2{\sp{\sn shapeType}{\sv 75}}{\sp{\sn pib}{\sv {\pict\pngblip\picw3243\pich2432 89504e470d0a}}}{\sp{\sn fillBlip}{\sv {\pict\pngblip\picw120\pich90 89504e470d0a}}}}}}}b})",
            formats::PictureFormat::Png, 1799, 1348 },
        { "a metafile's own size is in hundredths of a millimetre",
            R"({\rtf1 a{\pict\emfblip\picw2540\pich1270 01000000}b})", formats::PictureFormat::Emf, 1440, 720 },
        { "a bitmap's own size is in pixels", R"({\rtf1 a{\pict\dibitmap0\picw10\pich20 28000000}b})",
            formats::PictureFormat::Dib, 150, 300 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const formats::RichDocument doc = read(c.rtf);
        ASSERT_EQ(doc.pictures.size(), 1u);
        EXPECT_TRUE(doc.refusedPictures.empty());
        const formats::Picture &picture = doc.pictures[0];
        EXPECT_EQ(picture.format, c.format);
        EXPECT_EQ(picture.widthTwips, c.width);
        EXPECT_EQ(picture.heightTwips, c.height);
        ASSERT_GE(picture.data.size(), 4u);
        ASSERT_EQ(doc.paragraphs.size(), 1u);
        const auto &runs = doc.paragraphs[0].runs;
        ASSERT_EQ(runs.size(), 3u);
        EXPECT_EQ(runs[0].text, "a");
        EXPECT_EQ(runs[1].picture, 0u);
        EXPECT_TRUE(runs[1].text.empty());
        EXPECT_EQ(runs[2].text, "b");
    }
    const formats::RichDocument doc = read(R"({\rtf1{\pict\pngblip 89504E47 0D0A1a0A}})");
    ASSERT_EQ(doc.pictures.size(), 1u);
    EXPECT_EQ(doc.pictures[0].data, (std::vector<std::uint8_t> { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A }));
}

TEST(RtfPictures, CropsShrinkTheShownSize)
{
    using Crop = formats::Picture::Crop;
    const struct {
        const char *name;
        std::string words;
        int width, height; // twips
        Crop crop;
    } cases[] = {
        { "the left half", R"(\picwgoal1800\pichgoal900\piccropl900)", 900, 900, { 5000, 0, 0, 0 } },
        { "top and bottom, then scaled", R"(\picwgoal1800\pichgoal900\piccropt225\piccropb225\picscaley50)", 1800, 225,
            { 0, 2500, 0, 2500 } },
        { "of a bitmap's own size", R"(\picw120\pich90\piccropr600)", 1200, 1350, { 0, 0, 3333, 0 } },
        // A crop that leaves nothing, and a negative one (a margin), are
        // not drawn.
        { "all of it", R"(\picwgoal1800\pichgoal900\piccropl900\piccropr900)", 1800, 900, {} },
        { "a margin", R"(\picwgoal1800\pichgoal900\piccropl-300)", 1800, 900, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const formats::RichDocument doc = read("{\\rtf1{\\pict\\pngblip" + c.words + " 89504e47}}");
        ASSERT_EQ(doc.pictures.size(), 1u);
        EXPECT_EQ(doc.pictures[0].widthTwips, c.width);
        EXPECT_EQ(doc.pictures[0].heightTwips, c.height);
        EXPECT_EQ(doc.pictures[0].crop, c.crop);
    }
}

TEST(RtfPictures, BinaryDataAreThePicturesAndBounded)
{
    // Raw bytes after \binN, braces and backslashes among them, are data
    // whatever they hold; outside a picture they show nothing.
    const std::string raw = std::string("\x89PNG{}\\\0x", 9);
    formats::RichDocument doc
        = read("{\\rtf1 a{\\pict\\pngblip\\picwgoal15\\pichgoal15\\bin9 " + raw + "}b\\bin3 {}\\c}");
    ASSERT_EQ(doc.pictures.size(), 1u);
    EXPECT_EQ(doc.pictures[0].data, std::vector<std::uint8_t>(raw.begin(), raw.end()));
    EXPECT_EQ(doc.plainText(), "abc");

    // Data past the picture's bound are refused as hex data are; a count
    // past the file's end takes what there is, and the picture cut off
    // with the file is not shown.
    std::string big = "{\\rtf1{\\pict\\pngblip\\picwgoal15\\pichgoal15 89504e47\\bin"
        + std::to_string(formats::kMaxPictureDataBytes) + " ";
    big.append(formats::kMaxPictureDataBytes, 'x');
    big += "}}";
    doc = read(big);
    ASSERT_EQ(doc.refusedPictures.size(), 1u);
    EXPECT_NE(doc.refusedPictures[0].reason.find("larger"), std::string::npos);
    doc = read("{\\rtf1{\\pict\\pngblip\\picwgoal15\\pichgoal15\\bin999999 ab}}");
    EXPECT_TRUE(doc.pictures.empty());
    EXPECT_EQ(doc.plainText(), "");
}

TEST(RtfPictures, AFallbackIsReadOnlyWhereItsMainPictureWasNot)
{
    const std::string png = R"({\pict\pngblip\picwgoal15\pichgoal15 89504e47})";
    const std::string wmf = R"({\nonshppict{\pict\wmetafile8\picwgoal15\pichgoal15 0100})";
    const struct {
        const char *name;
        std::string rtf;
        std::vector<formats::PictureFormat> read;
    } cases[] = {
        { "main then fallback, twice",
            "{\\rtf1{\\*\\shppict" + png + "}" + wmf + "}{\\*\\shppict" + png + "}" + wmf + "}}",
            { formats::PictureFormat::Png, formats::PictureFormat::Png } },
        { "fallbacks alone", "{\\rtf1" + wmf + "}" + wmf + "}}",
            { formats::PictureFormat::Wmf, formats::PictureFormat::Wmf } },
        { "a main picture refused", "{\\rtf1{\\*\\shppict{\\pict\\macpict 0102}}" + wmf + "}}",
            { formats::PictureFormat::Wmf } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const formats::RichDocument doc = read(c.rtf);
        std::vector<formats::PictureFormat> got;
        for (const formats::Picture &p : doc.pictures)
            got.push_back(p.format);
        EXPECT_EQ(got, c.read);
    }
}

TEST(RtfPictures, RefusedPicturesAreListedAndKeepTheirPlace)
{
    formats::RichDocument doc
        = read(R"({\rtf1 a{\pict\wbitmap0\picw10\pich10\picwgoal300\pichgoal300 0102}b{\pict\macpict 0102}})");
    ASSERT_EQ(doc.refusedPictures.size(), 2u);
    EXPECT_EQ(doc.refusedPictures[0].picture, 0u);
    EXPECT_NE(doc.refusedPictures[0].reason.find("wbitmap"), std::string::npos);
    // Sized, it keeps its place, without its data; of no size, it has none.
    ASSERT_EQ(doc.pictures.size(), 1u);
    EXPECT_TRUE(doc.pictures[0].data.empty());
    EXPECT_EQ(doc.pictures[0].widthTwips, 300);
    EXPECT_FALSE(doc.refusedPictures[1].picture);
    ASSERT_EQ(doc.paragraphs[0].runs.size(), 3u);

    std::string many = R"({\rtf1)";
    for (std::size_t i = 0; i < formats::kMaxPictures + 5; ++i)
        many += R"({\pict\pngblip\picwgoal15\pichgoal15 89504e47})";
    many += "}";
    doc = read(many);
    EXPECT_EQ(doc.pictures.size(), formats::kMaxPictures);
    EXPECT_EQ(doc.refusedPictures.size(), 5u);
}

} // namespace
