#include "formats/rich_text.h"
#include "tests/formats/rich_text_test_support.h"
#include "tests/toolkit/rich_text_view_support.h"
#include "toolkit/rich_text_pictures.h"
#include "toolkit/rich_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>

using boxtest::boxFont;
using boxtest::kBoxColor;
using boxtest::paragraph;
using rtftest::Fmt;

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The face a common Windows font shows in: itself where the machine has it,
// else the metric-compatible face the font configuration substitutes.
QString shownFamily(const char *name, const char *substitute)
{
    const QString family = QString::fromLatin1(name);
    return QFontDatabase::hasFamily(family) ? family : QString::fromLatin1(substitute);
}

// An empty block gives an empty vector. The fragments refer to the document's own data, so the
// document must outlive them.
std::vector<QTextFragment> fragmentsOf(const QTextBlock &block)
{
    std::vector<QTextFragment> fragments;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        fragments.push_back(it.fragment());
    return fragments;
}

TEST(RichTextView, ReplacesTheDocumentWithParagraphsAndRuns)
{
    formats::RichDocument content;
    formats::Paragraph first = paragraph({ { "plain ", {} }, { "bold", Fmt().b() }, { " two\nlines", Fmt().i() } });
    first.alignment = formats::Alignment::Center;
    first.leftIndentTwips = 720;
    first.rightIndentTwips = 150;
    first.firstIndentTwips = -300;
    first.spaceBeforeTwips = 60;
    first.spaceAfterTwips = 200;
    content.paragraphs.push_back(first);
    content.paragraphs.push_back(paragraph({}));
    formats::Paragraph last
        = paragraph({ { "x", Fmt().u().s().size(20).family("Courier New").color(0xFF0000).back(0x000080) } });
    last.alignment = formats::Alignment::Justify;
    content.paragraphs.push_back(last);

    QTextDocument doc;
    doc.setPlainText(QStringLiteral("old text\nthat must go"));
    vcl::renderRichDocument(doc, content, boxFont(), kBoxColor);

    ASSERT_EQ(doc.blockCount(), 3);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("plain bold two\nlines\n\nx"));

    const QTextBlock b0 = doc.begin();
    // The line break stays inside its paragraph.
    EXPECT_EQ(b0.text(), QStringLiteral("plain bold two\u2028lines"));
    EXPECT_EQ(b0.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(b0.blockFormat().leftMargin(), 48.0);
    EXPECT_DOUBLE_EQ(b0.blockFormat().rightMargin(), 10.0);
    EXPECT_DOUBLE_EQ(b0.blockFormat().textIndent(), -20.0);
    EXPECT_DOUBLE_EQ(b0.blockFormat().topMargin(), 4.0);
    EXPECT_NEAR(b0.blockFormat().bottomMargin(), 13.33, 0.01);

    const auto fragments = fragmentsOf(b0);
    ASSERT_EQ(fragments.size(), 3u);
    const QTextCharFormat plain = fragments[0].charFormat();
    EXPECT_EQ(fragments[0].text(), QStringLiteral("plain "));
    EXPECT_EQ(plain.fontFamilies().toStringList(), QStringList { QStringLiteral("Tahoma") });
    EXPECT_EQ(plain.intProperty(QTextFormat::FontPixelSize), 11);
    EXPECT_EQ(plain.fontWeight(), QFont::Normal);
    EXPECT_FALSE(plain.fontItalic());
    EXPECT_FALSE(plain.fontUnderline());
    EXPECT_EQ(plain.foreground().color(), kBoxColor);
    EXPECT_EQ(plain.background().style(), Qt::NoBrush);
    EXPECT_EQ(fragments[1].charFormat().fontWeight(), QFont::Bold);
    EXPECT_FALSE(fragments[1].charFormat().fontItalic());
    EXPECT_TRUE(fragments[2].charFormat().fontItalic());
    EXPECT_EQ(fragments[2].charFormat().fontWeight(), QFont::Normal);

    // The empty line keeps the box's font, so it is as high as the others.
    const QTextBlock b1 = b0.next();
    EXPECT_TRUE(b1.text().isEmpty());
    EXPECT_EQ(b1.charFormat().intProperty(QTextFormat::FontPixelSize), 11);

    const QTextBlock b2 = b1.next();
    EXPECT_EQ(b2.blockFormat().alignment(), Qt::AlignJustify);
    EXPECT_DOUBLE_EQ(b2.blockFormat().leftMargin(), 0.0);
    const auto lastFragments = fragmentsOf(b2);
    ASSERT_EQ(lastFragments.size(), 1u);
    const QTextCharFormat x = lastFragments[0].charFormat();
    EXPECT_TRUE(x.fontUnderline());
    EXPECT_TRUE(x.fontStrikeOut());
    // 10 points at 96 dpi.
    EXPECT_EQ(x.intProperty(QTextFormat::FontPixelSize), 13);
    EXPECT_EQ(QFontInfo(x.font()).family(), shownFamily("Courier New", "Liberation Mono"));
    EXPECT_EQ(x.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(x.background().color(), QColor(0, 0, 128));
}

TEST(RichTextView, PixelSizesFromHalfPoints)
{
    // Pixels are half-points / 2 * 96 / 72, that is half-points * 2 / 3, rounded to the nearest:
    // 20 gives 13.33 and so 13, 22 gives 14.67 and so 15. The smallest size, 1, gives 0.67 and
    // must come out as 1, since Qt takes no pixel size of 0.
    const std::pair<int, int> sizes[] = { { 20, 13 }, { 22, 15 }, { 24, 16 }, { 28, 19 }, { 1, 1 }, { 3276, 2184 } };
    for (auto [halfPoints, pixels] : sizes) {
        formats::RichDocument content;
        content.paragraphs.push_back(paragraph({ { "a", Fmt().size(halfPoints) } }));
        QTextDocument doc;
        vcl::renderRichDocument(doc, content, boxFont(), kBoxColor);
        const auto fragments = fragmentsOf(doc.begin());
        ASSERT_EQ(fragments.size(), 1u);
        EXPECT_EQ(fragments[0].charFormat().intProperty(QTextFormat::FontPixelSize), pixels) << halfPoints;
    }
}

TEST(RichTextView, ShowsALoadedWordPadFileInTheBoxColours)
{
    const auto content = formats::loadDescription(rtftest::fixture("wordpad_ansicpg1251.rtf"));
    QTextDocument doc;
    vcl::renderRichDocument(doc, content, boxFont(), kBoxColor);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Ярославль — город на Волге.\nСпасо-Преображенский\nLatin text"));
    const auto fragments = fragmentsOf(doc.begin());
    ASSERT_EQ(fragments.size(), 5u);
    EXPECT_EQ(fragments[0].charFormat().foreground().color(), kBoxColor);
    EXPECT_EQ(QFontInfo(fragments[0].charFormat().font()).family(), shownFamily("Arial", "Liberation Sans"));
    EXPECT_EQ(fragments[1].text(), QStringLiteral("город"));
    EXPECT_EQ(fragments[1].charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(fragments[3].charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(doc.begin().next().blockFormat().alignment(), Qt::AlignHCenter);
}

TEST(RichTextView, PlainTextShowsInTheBoxFont)
{
    const std::string cp1251 = "\xD3\xE3\xEB\xE8\xF7\r\n\xD0\xEE\xF1\xF2\xEE\xE2";
    const auto content = formats::loadDescription(rtftest::bytesOf(cp1251));
    QFont font = boxFont();
    // Bold here belongs to the box and not to a run, which shows that unstyled text takes the
    // box's weight instead of falling back to Normal.
    font.setBold(true);
    QTextDocument doc;
    vcl::renderRichDocument(doc, content, font, kBoxColor);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Углич\nРостов"));
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (const QTextFragment &fragment : fragmentsOf(block)) {
            EXPECT_EQ(fragment.charFormat().fontWeight(), QFont::Bold);
            EXPECT_EQ(fragment.charFormat().intProperty(QTextFormat::FontPixelSize), 11);
            EXPECT_EQ(fragment.charFormat().foreground().color(), kBoxColor);
        }
    }
}

// Rich text that names no size (as pandoc writes it), or goes back to the
// default with \plain, is at rich text's own 12 pt, not the box's size;
// its colour stays the box's.
TEST(RichTextView, RichTextWithoutASizeShowsAtTwelvePoints)
{
    const auto content = formats::loadDescription(
        rtftest::bytesOf(R"({\rtf1{\fonttbl{\f0 Arial;}}\f0 body\par\par{\fs32 big}\plain after\par})"));
    QTextDocument doc;
    vcl::renderRichDocument(doc, content, boxFont(), kBoxColor);
    ASSERT_EQ(doc.toPlainText(), QStringLiteral("body\n\nbigafter"));
    const QTextBlock empty = doc.begin().next();
    EXPECT_EQ(empty.charFormat().intProperty(QTextFormat::FontPixelSize), 16);
    std::vector<std::pair<QString, int>> sizes;
    for (const QTextBlock &block : { doc.begin(), empty.next() })
        for (const QTextFragment &fragment : fragmentsOf(block)) {
            sizes.emplace_back(fragment.text(), fragment.charFormat().intProperty(QTextFormat::FontPixelSize));
            EXPECT_EQ(fragment.charFormat().foreground().color(), kBoxColor);
        }
    const std::vector<std::pair<QString, int>> expected
        = { { QStringLiteral("body"), 16 }, { QStringLiteral("big"), 21 }, { QStringLiteral("after"), 16 } };
    EXPECT_EQ(sizes, expected);
}

// Each run asks for a family and a size of its own: past the caps the runs
// take the box's family or size.
TEST(RichTextView, FontFamiliesAndSizesAreCapped)
{
    formats::Paragraph p;
    for (int i = 0; i < 40; ++i)
        p.runs.push_back({ "f", Fmt().family("Family" + std::to_string(i)) });
    for (int i = 0; i < 40; ++i) {
        formats::CharFormat sized;
        sized.sizeHalfPoints = 2 * (i + 20);
        p.runs.push_back({ "s", sized });
    }
    formats::RichDocument content;
    content.paragraphs.push_back(p);
    QTextDocument doc;
    vcl::renderRichDocument(doc, content, boxFont(), kBoxColor);
    std::set<QString> families;
    std::set<int> sizes;
    for (const QTextFragment &fragment : fragmentsOf(doc.begin())) {
        const QTextCharFormat format = fragment.charFormat();
        for (int i = 0; i < fragment.length(); ++i) {
            families.insert(format.fontFamilies().toStringList().value(0));
            sizes.insert(format.intProperty(QTextFormat::FontPixelSize));
        }
    }
    // The capped families, plus the box's.
    EXPECT_EQ(families.size(), std::size_t(vcl::kMaxFontFamilies + 1));
    EXPECT_TRUE(families.contains(QStringLiteral("Family15")));
    EXPECT_FALSE(families.contains(QStringLiteral("Family16")));
    EXPECT_EQ(sizes.size(), std::size_t(vcl::kMaxFontSizes + 1));
    EXPECT_TRUE(sizes.contains(11));
    EXPECT_EQ(doc.toPlainText().size(), 80);
}

// Families and sizes within their caps still make more fonts together than
// the box loads: past the font cap a run takes the box's font, in its style.
TEST(RichTextView, DistinctFontsAreCapped)
{
    formats::Paragraph p;
    for (int family = 0; family < vcl::kMaxFontFamilies; ++family)
        for (int size = 0; size < vcl::kMaxFontSizes; ++size)
            p.runs.push_back(
                { "x", Fmt().b().family(std::string("F") + std::to_string(family)).size(2 * (size + 20)) });
    formats::RichDocument content;
    content.paragraphs.push_back(p);
    QTextDocument doc;
    vcl::renderRichDocument(doc, content, boxFont(), kBoxColor);
    std::set<std::pair<QString, int>> fonts;
    for (const QTextFragment &fragment : fragmentsOf(doc.begin())) {
        const QTextCharFormat format = fragment.charFormat();
        EXPECT_EQ(format.fontWeight(), QFont::Bold);
        fonts.insert({ format.fontFamilies().toStringList().value(0), format.intProperty(QTextFormat::FontPixelSize) });
    }
    EXPECT_EQ(fonts.size(), std::size_t(vcl::kMaxFonts + 1));
    EXPECT_TRUE(fonts.contains({ QStringLiteral("Tahoma"), 11 }));
}

std::vector<QTextBlock> blocksOf(const QTextDocument &doc)
{
    std::vector<QTextBlock> blocks;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        blocks.push_back(block);
    return blocks;
}

// A paragraph past the block length shows as consecutive blocks cut after
// a space, in its format: first-line indent and space before on the first
// piece, space after on the last.
TEST(RichTextView, LongParagraphIsCutIntoBlocksAfterSpaces)
{
    std::string words;
    // Counts characters, not bytes: the word with its space is 6 characters but 11 bytes of UTF-8.
    // The text passes two full blocks by at least 100 characters, so a third piece is needed.
    for (int length = 0; length < 2 * vcl::kMaxBlockLength + 100; length += 6)
        words += "слово ";
    formats::Paragraph p = paragraph({ { "начало ", Fmt().b() }, { words, {} } });
    p.alignment = formats::Alignment::Center;
    p.leftIndentTwips = 150;
    p.firstIndentTwips = 300;
    p.spaceBeforeTwips = 60;
    p.spaceAfterTwips = 90;
    formats::RichDocument content;
    content.paragraphs.push_back(p);
    content.paragraphs.push_back(paragraph({ { "next", {} } }));
    QTextDocument doc;
    vcl::renderRichDocument(doc, content, boxFont(), kBoxColor);

    const std::vector<QTextBlock> blocks = blocksOf(doc);
    ASSERT_EQ(blocks.size(), 4u);
    QString joined;
    for (std::size_t i = 0; i < 3; ++i) {
        const QTextBlock &block = blocks[i];
        // QTextBlock::length() counts the paragraph separator too, hence the 1 taken off.
        EXPECT_LE(block.length() - 1, vcl::kMaxBlockLength);
        if (i < 2) {
            EXPECT_TRUE(block.text().endsWith(QLatin1Char(' '))) << i;
        }
        const QTextBlockFormat format = block.blockFormat();
        EXPECT_EQ(format.alignment(), Qt::AlignHCenter);
        EXPECT_DOUBLE_EQ(format.leftMargin(), 10.0);
        // 300 / 15 is 20 pixels; an indent on the later pieces would make a cut look like a new
        // paragraph.
        EXPECT_DOUBLE_EQ(format.textIndent(), i == 0 ? 20.0 : 0.0);
        EXPECT_DOUBLE_EQ(format.topMargin(), i == 0 ? 4.0 : 0.0);
        // 90 / 15 is 6 pixels, held back to the last piece so that no gap opens at a cut.
        EXPECT_DOUBLE_EQ(format.bottomMargin(), i == 2 ? 6.0 : 0.0);
        joined += block.text();
    }
    EXPECT_EQ(joined, QStringLiteral("начало ") + QString::fromStdString(words));
    // The first cut falls inside the second run, so the second piece starts in that run's format
    // and not in the opening bold.
    EXPECT_EQ(fragmentsOf(blocks[0]).front().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(fragmentsOf(blocks[1]).front().charFormat().fontWeight(), QFont::Normal);
    EXPECT_EQ(blocks[3].text(), QStringLiteral("next"));
    EXPECT_DOUBLE_EQ(blocks[3].blockFormat().textIndent(), 0.0);
}

// Without a space to cut after, a piece ends at the block length, though
// never between the halves of a character past U+FFFF; a paragraph of
// exactly the block length stays whole.
TEST(RichTextView, LongParagraphWithoutSpacesIsCutAtTheLength)
{
    // Lengths are in UTF-16 units, as Qt counts them. In the last row the emoji takes two units,
    // at offsets kMaxBlockLength - 1 and kMaxBlockLength, so a cut at the limit would split it.
    // The piece ends one unit earlier, and 2 + 1 = 3 units remain.
    const struct {
        std::string text;
        std::vector<qsizetype> lengths;
    } rows[] = {
        { std::string(vcl::kMaxBlockLength, 'a'), { vcl::kMaxBlockLength } },
        { std::string(vcl::kMaxBlockLength + 1, 'a'), { vcl::kMaxBlockLength, 1 } },
        { std::string(vcl::kMaxBlockLength - 1, 'a') + "\U0001F600b", { vcl::kMaxBlockLength - 1, 3 } },
    };
    for (const auto &row : rows) {
        formats::RichDocument content;
        content.paragraphs.push_back(paragraph({ { row.text, {} } }));
        QTextDocument doc;
        vcl::renderRichDocument(doc, content, boxFont(), kBoxColor);
        std::vector<qsizetype> lengths;
        QString joined;
        for (const QTextBlock &block : blocksOf(doc)) {
            lengths.push_back(block.length() - 1);
            joined += block.text();
        }
        EXPECT_EQ(lengths, row.lengths) << row.text.size();
        EXPECT_EQ(joined, QString::fromStdString(row.text));
    }
}

// Every change of format slows the layout of its block: a paragraph of
// many runs is cut between runs, its format kept as for a long one.
TEST(RichTextView, ParagraphOfManyRunsIsCutBetweenRuns)
{
    formats::Paragraph p;
    p.firstIndentTwips = 300;
    p.spaceAfterTwips = 90;
    const std::size_t count = 2 * vcl::kMaxBlockRuns + 88;
    const formats::CharFormat plain, bold = Fmt().b();
    for (std::size_t i = 0; i < count; ++i)
        p.runs.push_back({ i % 2 ? "b" : "a", i % 2 ? bold : plain });
    formats::RichDocument content;
    content.paragraphs.push_back(p);
    QTextDocument doc;
    vcl::renderRichDocument(doc, content, boxFont(), kBoxColor);
    const std::vector<QTextBlock> blocks = blocksOf(doc);
    ASSERT_EQ(blocks.size(), 3u);
    QString joined;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(fragmentsOf(blocks[i]).size(), i < 2 ? vcl::kMaxBlockRuns : 88u) << i;
        EXPECT_DOUBLE_EQ(blocks[i].blockFormat().textIndent(), i == 0 ? 20.0 : 0.0);
        EXPECT_DOUBLE_EQ(blocks[i].blockFormat().bottomMargin(), i == 2 ? 6.0 : 0.0);
        joined += blocks[i].text();
    }
    EXPECT_EQ(joined.size(), qsizetype(count));
    EXPECT_TRUE(joined.startsWith(QStringLiteral("abab")));
}

} // namespace

// A run's family as the desktop resolves it: the common Windows fonts in the
// metric-compatible faces the font configuration substitutes (the family
// itself where the machine has it), the entry's alternative where the name
// finds nothing, the box's font where nothing matches.
TEST(RichTextView, FontsResolveAsTheDesktopResolvesThem)
{
    const QString boxShown = QFontInfo(boxFont()).family();
    const struct {
        formats::CharFormat format;
        QString shown;
    } cases[] = {
        { Fmt().family("Times New Roman"), shownFamily("Times New Roman", "Liberation Serif") },
        { Fmt().family("Arial"), shownFamily("Arial", "Liberation Sans") },
        { Fmt().family("Courier New"), shownFamily("Courier New", "Liberation Mono") },
        { Fmt().family("Arial CYR"), shownFamily("Arial", "Liberation Sans") },
        { Fmt().family("Liberation Serif").alternate("Times New Roman"), QStringLiteral("Liberation Serif") },
        { Fmt().family("Izhitsa").alternate("Courier New"), shownFamily("Courier New", "Liberation Mono") },
        { Fmt().family("Izhitsa"), boxShown },
        { Fmt(), boxShown },
    };
    formats::RichDocument content;
    for (const auto &c : cases)
        content.paragraphs.push_back(paragraph({ { "Текст", c.format } }));
    QTextDocument doc;
    vcl::renderRichDocument(doc, content, boxFont(), kBoxColor);
    QTextBlock block = doc.begin();
    for (const auto &c : cases) {
        ASSERT_TRUE(block.isValid());
        SCOPED_TRACE(c.format.fontFamily.value_or("(none)"));
        EXPECT_EQ(QFontInfo(fragmentsOf(block).front().charFormat().font()).family(), c.shown);
        block = block.next();
    }
}

// Where the character at `pos` of a block starts, across the document.
qreal xAt(const QTextBlock &block, int pos)
{
    const QTextLine line = block.layout()->lineForTextPosition(pos);
    return block.layout()->position().x() + line.cursorToX(pos);
}

QTextDocument &laidOut(QTextDocument &doc, const std::string &rtf)
{
    doc.setDocumentMargin(0);
    doc.setTextWidth(400);
    vcl::renderRichDocument(doc, formats::loadDescription(rtftest::bytesOf(rtf)), boxFont(), kBoxColor);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        doc.documentLayout()->blockBoundingRect(block); // lays the block out
    return doc;
}

// A list item as a rich-text box lays it out: the number or bullet in the
// hanging indent, the item's first line and its next lines at the indent,
// the marker at the item's size; a centred heading whose list text is empty
// stays centred.
TEST(RichTextView, ListItemsHangTheirMarkers)
{
    const std::string words = " word word word word word word word word word word word word word word word word";
    QTextDocument doc;
    laidOut(doc,
        "{\\rtf1 {\\listtext\\pard\\plain \\u8226\\'95\\tab}\\ls2\\li720\\fi-360\\fs32 First" + words
            + "\\par"
              "\\pard{\\listtext\\pard\\plain a)\\tab}\\ilvl1\\ls2\\li1440\\fi-360\\fs32 Second\\par"
              "\\pard {\\listtext\\pard\\fi-431\\li720 }{\\li720\\fi-431{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}\\ls3 "
              "Number\\par}"
              "\\pard\\qc\\fs32 {\\listtext\\pard\\plain \\tab}\\li431\\fi-431 Heading\\par}");
    QTextBlock item = doc.begin();
    ASSERT_TRUE(item.text().startsWith(QStringLiteral("\u2022\tFirst"))) << item.text().toStdString();
    EXPECT_NEAR(xAt(item, 0), 24, 1); // (720 - 360) twips
    EXPECT_NEAR(xAt(item, 2), 48, 1); // the indent, 720 twips
    ASSERT_GT(item.layout()->lineCount(), 1);
    EXPECT_NEAR(xAt(item, item.layout()->lineAt(1).textStart()), 48, 1);
    EXPECT_EQ(fragmentsOf(item).front().charFormat().intProperty(QTextFormat::FontPixelSize), 21);

    const QTextBlock nested = item.next();
    EXPECT_EQ(nested.text(), QStringLiteral("a)\tSecond"));
    EXPECT_NEAR(xAt(nested, 0), 72, 1);
    EXPECT_NEAR(xAt(nested, 3), 96, 1);

    const QTextBlock numbered = nested.next();
    EXPECT_EQ(numbered.text(), QStringLiteral("1.\tNumber"));
    EXPECT_NEAR(xAt(numbered, 3), 48, 1);

    const QTextBlock heading = numbered.next();
    EXPECT_EQ(heading.text(), QStringLiteral("Heading"));
    // Centred between the indents: the hanging indent's first line starts
    // at the page's edge.
    EXPECT_NEAR((xAt(heading, 0) + xAt(heading, heading.length() - 1)) / 2, 200, 2);
}

// Tab stops as the document sets them, else the document's default step
// (half an inch, 48 px, unless \deftab says).
TEST(RichTextView, TabsStopWhereTheDocumentSetsThem)
{
    QTextDocument doc;
    laidOut(doc,
        "{\\rtf1 a\\tab b\\par"
        "\\pard\\tx1500\\tqr\\tx4500\\tqc\\tx3000 l\\tab x\\tab ccc\\tab rrr\\par"
        "\\pard\\tqdec\\tx3000 a\\tab 1 200,50\\par}");
    QTextBlock block = doc.begin();
    EXPECT_NEAR(xAt(block, 2), 48, 1);
    block = block.next();
    EXPECT_NEAR(xAt(block, 2), 100, 1); // left stop at 1500 twips
    const int c = block.text().indexOf(QStringLiteral("ccc"));
    EXPECT_NEAR((xAt(block, c) + xAt(block, c + 3)) / 2, 200, 1); // centred on 3000
    const int r = block.text().indexOf(QStringLiteral("rrr"));
    EXPECT_NEAR(xAt(block, r + 3), 300, 1); // ends at 4500
    block = block.next();
    EXPECT_NEAR(xAt(block, block.text().indexOf(QLatin1Char(','))), 200, 1);

    QTextDocument own;
    laidOut(own, "{\\rtf1\\deftab1440 a\\tab b}");
    EXPECT_NEAR(xAt(own.begin(), 2), 96, 1);
}

// Raised and lowered text, capitals and line spacing reach the box.
TEST(RichTextView, PositionsCapsAndLineSpacing)
{
    QTextDocument doc;
    laidOut(doc,
        "{\\rtf1\\sl360\\slmult1 m{\\super 2}{\\sub 3}{\\up8 u}{\\caps c}{\\scaps s}\\par"
        "\\pard\\sl-340\\slmult0 x\\par\\pard y\\par}");
    const QTextBlock first = doc.begin();
    const auto fragments = fragmentsOf(first);
    ASSERT_EQ(fragments.size(), 6u);
    EXPECT_EQ(fragments[1].charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(fragments[2].charFormat().verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_GT(fragments[3].charFormat().baselineOffset(), 0);
    EXPECT_EQ(fragments[4].charFormat().font().capitalization(), QFont::AllUppercase);
    EXPECT_EQ(fragments[5].charFormat().font().capitalization(), QFont::SmallCaps);
    EXPECT_EQ(first.blockFormat().lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_EQ(first.blockFormat().lineHeight(), 150);
    const QTextBlock second = first.next();
    EXPECT_EQ(second.blockFormat().lineHeightType(), QTextBlockFormat::FixedHeight);
    // An exact height moves the next line, whatever its own.
    EXPECT_NEAR(doc.documentLayout()->blockBoundingRect(second.next()).top()
            - doc.documentLayout()->blockBoundingRect(second).top(),
        340 / 15.0, 1);
}
namespace {

formats::RichDocument readFixture(const std::string &rtf)
{
    return formats::loadDescription(rtftest::bytesOf(rtf));
}

// The x of the first line of a table cell's text, laid out in a box of
// `width` pixels.
qreal cellTextX(QTextDocument &doc, int row, int column)
{
    for (QTextFrame *frame : doc.rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame)) {
            const QTextBlock block = table->cellAt(row, column).firstCursorPosition().block();
            return doc.documentLayout()->blockBoundingRect(block).x() + block.layout()->lineAt(0).x();
        }
    return -1;
}

TEST(RichTextView, TableColumnsStartAtTheirEdgesAndCellsWrapWithinThem)
{
    // Edges at 1500 and 4500 twips: 100 and 300 pixels; the gap 150 twips
    // (10 pixels) each side of a cell's text.
    formats::RichDocument content = readFixture(
        R"({\rtf1{\colortbl;\red255\green255\blue0;}\trowd\trgaph150\clbrdrb\brdrs\brdrw15\cellx1500\clcbpat1\cellx4500)"
        R"({{\pard\intbl one two three four five six seven eight nine ten\par}{\pard\intbl second\par} \cell})"
        R"({{\pard\intbl b\par} \cell}\intbl\row\pard after\par})");
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setTextWidth(600);
    vcl::renderRichDocument(doc, content, boxFont(), kBoxColor);
    ASSERT_EQ(doc.rootFrame()->childFrames().size(), 1);
    auto *table = qobject_cast<QTextTable *>(doc.rootFrame()->childFrames().front());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 1);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_NEAR(cellTextX(doc, 0, 0), 10, 1.5);
    EXPECT_NEAR(cellTextX(doc, 0, 1), 110, 1.5);
    // The long first cell wraps within its 80 pixels of text and holds both
    // its paragraphs.
    const QTextTableCell first = table->cellAt(0, 0);
    int blocks = 0, lines = 0;
    for (QTextBlock b = first.firstCursorPosition().block(); b.isValid() && b.position() < first.lastPosition() + 1;
         b = b.next()) {
        ++blocks;
        lines += b.layout()->lineCount();
        EXPECT_LE(b.layout()->boundingRect().width(), 80.5);
    }
    EXPECT_EQ(blocks, 2);
    EXPECT_GT(lines, 3);
    EXPECT_EQ(first.format().toTableCellFormat().bottomBorder(), 1.0);
    EXPECT_EQ(table->cellAt(0, 1).format().background().color(), QColor(255, 255, 0));
    EXPECT_TRUE(doc.toPlainText().endsWith(QStringLiteral("after")));

    // In a box narrower than the table, the columns narrow in proportion.
    QTextDocument narrow;
    narrow.setDocumentMargin(0);
    narrow.setTextWidth(150);
    vcl::renderRichDocument(narrow, content, boxFont(), kBoxColor);
    EXPECT_NEAR(cellTextX(narrow, 0, 1), 60, 1.5);
}

// The content laid out in a box 600 pixels wide, without margins.
void render600(QTextDocument &doc, const formats::RichDocument &content)
{
    doc.setDocumentMargin(0);
    doc.setTextWidth(600);
    vcl::renderRichDocument(doc, content, boxFont(), kBoxColor);
}

QTextTable *firstTable(QTextDocument &doc)
{
    for (QTextFrame *frame : doc.rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    return nullptr;
}

// The top and bottom of a cell's first line of text, in the document.
std::pair<qreal, qreal> cellLineY(QTextDocument &doc, QTextTable *table, int row, int column)
{
    const QTextBlock block = table->cellAt(row, column).firstCursorPosition().block();
    const QRectF box = doc.documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineAt(0);
    return { box.y() + line.y(), box.y() + line.y() + line.height() };
}

TEST(RichTextView, MergedCellsSpanAndAlignWithinTheirRows)
{
    // Columns of 100, 200 and 100 pixels; the first cell is merged down
    // over two rows and centred, the second merged across two columns and
    // set at the bottom of its row of at least 60 pixels (900 twips).
    formats::RichDocument content = readFixture(
        R"({\rtf1\trowd\trrh900\clvmgf\clvertalc\cellx1500\clvertalb\cellx6000\pard\intbl Moscow\cell July\cell\row)"
        R"(\trowd\clvmrg\cellx1500\cellx4500\cellx6000\pard\intbl\cell 1000\cell 2000\cell\row\pard after\par})");
    QTextDocument doc;
    render600(doc, content);
    QTextTable *table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    const QTextTableCell merged = table->cellAt(0, 0);
    EXPECT_EQ(merged.rowSpan(), 2);
    EXPECT_EQ(merged.columnSpan(), 1);
    EXPECT_EQ(table->cellAt(1, 0).row(), 0); // the cell below is the merged one
    EXPECT_EQ(table->cellAt(0, 1).columnSpan(), 2);
    EXPECT_NEAR(cellTextX(doc, 1, 1), 100, 1.5);
    EXPECT_NEAR(cellTextX(doc, 1, 2), 300, 1.5);

    // Row 0 is at least 60 pixels: "July" ends at its bottom, the second
    // row starts there, and "Moscow" stands in the middle of both rows.
    const auto [julyTop, julyBottom] = cellLineY(doc, table, 0, 1);
    const auto [rowTop, rowBottom] = cellLineY(doc, table, 1, 1);
    EXPECT_GE(rowTop, 60 - 0.5);
    EXPECT_NEAR(julyBottom, rowTop, 1.5);
    const auto [moscowTop, moscowBottom] = cellLineY(doc, table, 0, 0);
    EXPECT_NEAR((moscowTop + moscowBottom) / 2, rowBottom / 2, 1.5);
    EXPECT_TRUE(doc.toPlainText().endsWith(QStringLiteral("after")));
}

TEST(RichTextView, ANestedTableStandsInItsCell)
{
    formats::RichDocument content = readFixture(
        R"({\rtf1\trowd\cellx4500\cellx6000\pard\intbl outer\par\pard\intbl\itap2 p\nestcell q\nestcell{\*\nesttableprops\trowd\cellx1500\cellx3000\nestrow}{\nonesttables\par})"
        R"(\pard\intbl after\cell x\cell\row})");
    QTextDocument doc;
    render600(doc, content);
    QTextTable *outer = firstTable(doc);
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->childFrames().size(), 1);
    auto *inner = qobject_cast<QTextTable *>(outer->childFrames().front());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(outer->cellAt(inner->firstPosition()).column(), 0);
    EXPECT_EQ(inner->columns(), 2);
    // The inner columns start at 0 and 100 pixels within the outer cell.
    const auto textX = [&](QTextTable *table, int column) {
        const QTextBlock block = table->cellAt(0, column).firstCursorPosition().block();
        return doc.documentLayout()->blockBoundingRect(block).x() + block.layout()->lineAt(0).x();
    };
    EXPECT_NEAR(textX(inner, 1) - textX(inner, 0), 100, 1.5);
    EXPECT_NEAR(textX(outer, 1), 300, 1.5);
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("after")));
}

QImage pictureImage(QTextDocument &doc, QTextImageFormat *format)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                *format = it.fragment().charFormat().toImageFormat();
                return doc.resource(QTextDocument::ImageResource, QUrl(format->name())).value<QImage>();
            }
    return {};
}

TEST(RichTextView, PicturesShowAtTheirGoalSizeScaledToTheBoxWidth)
{
    // A 2 x 1 PNG shown at 1800 x 900 twips (120 x 60 pixels), then scaled
    // by half.
    QImage png(2, 1, QImage::Format_RGB32);
    png.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    const std::string hex = bytes.toHex().toStdString();
    const struct {
        const char *name;
        std::string words;
        qreal boxWidth, width, height;
    } cases[] = {
        { "goal size", R"(\picwgoal1800\pichgoal900)", 600, 120, 60 },
        { "scaled", R"(\picwgoal1800\pichgoal900\picscalex50\picscaley50)", 600, 60, 30 },
        { "narrower box", R"(\picwgoal1800\pichgoal900)", 60, 60, 30 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        formats::RichDocument content = readFixture("{\\rtf1 a{\\pict\\pngblip" + c.words + " " + hex + "}b}");
        const std::vector<QImage> images = vcl::decodeRichPictures(content);
        EXPECT_TRUE(content.refusedPictures.empty());
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setTextWidth(c.boxWidth);
        vcl::renderRichDocument(doc, content, boxFont(), kBoxColor, vcl::GlyphCache::Dropped, images);
        QTextImageFormat format;
        const QImage shown = pictureImage(doc, &format);
        EXPECT_EQ(shown.size(), QSize(2, 1));
        EXPECT_DOUBLE_EQ(format.width(), c.width);
        EXPECT_DOUBLE_EQ(format.height(), c.height);
    }

    // Cropped: the left half of a picture red on the left, blue on the
    // right leaves the blue half, shown at its part of the size.
    QImage halves(4, 2, QImage::Format_RGB32);
    halves.fill(Qt::red);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x)
            halves.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray halvesBytes;
    QBuffer halvesBuffer(&halvesBytes);
    halvesBuffer.open(QIODevice::WriteOnly);
    halves.save(&halvesBuffer, "PNG");
    {
        formats::RichDocument content = readFixture("{\\rtf1{\\pict\\pngblip\\picwgoal1800\\pichgoal900\\piccropl900 "
            + halvesBytes.toHex().toStdString() + "}}");
        const std::vector<QImage> images = vcl::decodeRichPictures(content);
        QTextDocument doc;
        vcl::renderRichDocument(doc, content, boxFont(), kBoxColor, vcl::GlyphCache::Dropped, images);
        QTextImageFormat format;
        const QImage shown = pictureImage(doc, &format);
        EXPECT_EQ(shown.size(), QSize(2, 2));
        EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 255));
        EXPECT_DOUBLE_EQ(format.width(), 60);
        EXPECT_DOUBLE_EQ(format.height(), 60);
    }

    // A PNG whose data are damaged is refused with a reason and leaves an
    // empty place of its size.
    formats::RichDocument content = readFixture(
        "{\\rtf1 a{\\pict\\pngblip\\picwgoal1800\\pichgoal900 " + hex.substr(0, 40) + "00ff00ff00ff00ff}b}");
    const std::vector<QImage> images = vcl::decodeRichPictures(content);
    ASSERT_EQ(content.refusedPictures.size(), 1u);
    EXPECT_FALSE(content.refusedPictures[0].reason.empty());
    QTextDocument doc;
    vcl::renderRichDocument(doc, content, boxFont(), kBoxColor, vcl::GlyphCache::Dropped, images);
    QTextImageFormat format;
    pictureImage(doc, &format);
    EXPECT_DOUBLE_EQ(format.width(), 120);
    EXPECT_EQ(doc.toPlainText().size(), 3); // a, the picture, b
}

} // namespace

namespace {

std::string compatDocument(const std::string &name)
{
    std::ifstream in(std::string(COMPAT_DOCUMENTS) + "/" + name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Writer's merged price table: the city over two rows, in their middle;
// the season over two columns, at the bottom of its row of at least 2 cm
// (1134 twips, 75.6 pixels); a row of exactly 1 cm (37.8 pixels) below.
TEST(RichTextView, WritersMergedTableSpansAndKeepsItsRowHeights)
{
    const formats::RichDocument content
        = formats::loadDescription(rtftest::bytesOf(compatDocument("clean/lo-writer-merged.rtf")));
    QTextDocument doc;
    render600(doc, content);
    QTextTable *table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 3);
    ASSERT_EQ(table->columns(), 3);
    EXPECT_EQ(table->cellAt(0, 0).rowSpan(), 2);
    EXPECT_EQ(table->cellAt(0, 1).columnSpan(), 2);
    EXPECT_EQ(table->cellAt(1, 0).row(), 0);
    // The table starts below the paragraph before it; each cell's text is
    // within a few pixels of padding of its cell's edges.
    const QRectF before = doc.documentLayout()->blockBoundingRect(doc.begin());
    const qreal tableTop = before.y() + before.height();
    const auto [seasonTop, seasonBottom] = cellLineY(doc, table, 0, 1);
    const auto [secondTop, secondBottom] = cellLineY(doc, table, 1, 1);
    const qreal thirdTop = cellLineY(doc, table, 2, 1).first;
    EXPECT_GE(secondTop - tableTop, 75.6);
    EXPECT_LT(secondTop - seasonBottom, 12); // at the bottom of its row
    EXPECT_GE(thirdTop - secondTop, 37.8 - 0.5);
    const auto [cityTop, cityBottom] = cellLineY(doc, table, 0, 0);
    EXPECT_NEAR((cityTop + cityBottom) / 2, (tableTop + thirdTop) / 2, 6);
}

// Not one colour throughout: a picture really drawn.
bool drawn(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return true;
    return false;
}

TEST(RichTextPictures, EachFormatDecodesThroughItsReader)
{
    // A 2 x 1 device-independent bitmap of 24 bits, a row padded to 8 bytes.
    std::string dib = "{\\rtf1{\\pict\\dibitmap0\\picw2\\pich1 "
                      "28000000020000000100000001001800000000000800000000000000000000000000000000000000"
                      "0000ffff00000000}}";
    const struct {
        const char *name;
        std::string rtf;
        std::vector<formats::PictureFormat> formats;
    } cases[] = {
        { "pandoc's PNG and JPEG", compatDocument("clean/pandoc-markdown.rtf"),
            { formats::PictureFormat::Png, formats::PictureFormat::Jpeg } },
        // Without the main pictures, the fallbacks are read: metafiles.
        { "LibreOffice's fallback metafiles",
            [] {
                std::string rtf = compatDocument("clean/lo-writer-docx.rtf");
                for (std::size_t at; (at = rtf.find("\\*\\shppict")) != std::string::npos;)
                    rtf.replace(at, 10, "\\*\\otherpict");
                return rtf;
            }(),
            { formats::PictureFormat::Wmf, formats::PictureFormat::Wmf } },
        { "a bitmap", dib, { formats::PictureFormat::Dib } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        formats::RichDocument content = readFixture(c.rtf);
        const std::vector<QImage> images = vcl::decodeRichPictures(content);
        for (const formats::RefusedPicture &r : content.refusedPictures)
            ADD_FAILURE() << r.reason;
        ASSERT_EQ(content.pictures.size(), c.formats.size());
        for (std::size_t i = 0; i < c.formats.size(); ++i) {
            EXPECT_EQ(content.pictures[i].format, c.formats[i]);
            EXPECT_TRUE(drawn(images[i])) << i;
        }
    }
}

} // namespace

namespace {

// The list texts of a document's paragraphs, in order.
std::vector<std::string> markersOf(const formats::RichDocument &content)
{
    std::vector<std::string> markers;
    for (const formats::Paragraph &p : content.paragraphs) {
        std::string text;
        for (const formats::TextRun &run : p.marker)
            text += run.text;
        if (!text.empty())
            markers.push_back(text);
    }
    return markers;
}

TEST(AuthorsDocuments, ListsShowTheirBulletsAndNestedNumbers)
{
    // Word's Symbol bullet, saved again from .docx.
    const auto docx = formats::loadDescription(rtftest::bytesOf(compatDocument("clean/lo-writer-docx.rtf")));
    const std::vector<std::string> bullets = markersOf(docx);
    EXPECT_NE(std::ranges::find(bullets, "\u2022"), bullets.end());
    for (const std::string &marker : bullets)
        EXPECT_EQ(marker.find("\uF0B7"), std::string::npos) << marker;

    // AbiWord's nested numbers under item 2.
    const auto abiword = formats::loadDescription(rtftest::bytesOf(compatDocument("clean/abiword-html.rtf")));
    const std::vector<std::string> numbers = markersOf(abiword);
    const std::vector<std::string> nested = { "2.", "2.1.", "2.2.", "3." };
    EXPECT_NE(std::ranges::search(numbers, nested).begin(), numbers.end()) << testing::PrintToString(numbers);
}

} // namespace
