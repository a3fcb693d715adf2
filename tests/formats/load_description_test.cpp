#include "formats/plain_text_reader.h"
#include "formats/rich_text.h"
#include "rtl/exceptions.h"
#include "tests/formats/rich_text_test_support.h"

#include <gtest/gtest.h>

using namespace std::string_literals;
using formats::Alignment;
using formats::loadDescription;
using rtftest::bytesOf;
using rtftest::fixture;
using rtftest::Fmt;
using rtftest::Piece;
using rtftest::runsOf;

namespace {

std::vector<std::string> linesOf(const formats::RichDocument &doc)
{
    std::vector<std::string> lines;
    for (const formats::Paragraph &paragraph : doc.paragraphs) {
        std::string line;
        for (const formats::TextRun &run : paragraph.runs) {
            EXPECT_EQ(run.format, formats::CharFormat {}) << "plain text carries no format";
            line += run.text;
        }
        lines.push_back(line);
    }
    return lines;
}

struct LineEndCase {
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(LoadDescription, PlainTextLineEnds)
{
    const LineEndCase cases[] = {
        { "a\r\nb\nc\rd", { "a", "b", "c", "d" } },
        { "a\r\r\nb", { "a", "", "b" } },
        { "a\n\rb", { "a", "", "b" } },
        { "a\r\n", { "a", "" } },
        { "\r\n", { "", "" } },
        { "", { "" } },
        { "tab\there", { "tab\there" } },
    };
    for (const LineEndCase &c : cases)
        EXPECT_EQ(linesOf(loadDescription(bytesOf(c.bytes))), c.lines) << c.bytes;
}

TEST(LoadDescription, PlainTextIsCodePage1251)
{
    const auto bytes = fixture("plain_cp1251_mixed_line_ends.txt");
    ASSERT_FALSE(bytes.empty());
    const std::vector<std::string> expected
        = { "Ярославль — город на Волге", "Ростов Великий", "Углич", "Кострома", "", "Конец" };
    EXPECT_EQ(linesOf(loadDescription(bytes)), expected);
}

TEST(LoadDescription, RichTextBrokenByItsLimitsShowsAsPlainText)
{
    const std::string deep = "{\\rtf1" + std::string(300, '{') + "x" + std::string(301, '}');
    const auto doc = loadDescription(bytesOf(deep));
    EXPECT_EQ(linesOf(doc), std::vector<std::string> { deep });
}

TEST(LoadDescription, RichTextLookalikesShowAsPlainText)
{
    EXPECT_EQ(loadDescription(bytesOf(" {\\rtf1 \\b x}")).plainText(), " {\\rtf1 \\b x}");
}

TEST(LoadDescription, NeitherReaderFailsToLoadTheStream)
{
    const std::vector<std::vector<std::uint8_t>> unreadable = {
        fixture("not_text_nul_bytes.bin"),
        // Too deep for rich text, and a NUL makes it no plain text either.
        [] {
            const std::string s = "{\\rtf1" + std::string(300, '{') + "x\0"s + std::string(301, '}');
            return std::vector<std::uint8_t>(s.begin(), s.end());
        }(),
    };
    for (const auto &bytes : unreadable) {
        ASSERT_FALSE(bytes.empty());
        try {
            loadDescription(bytes);
            ADD_FAILURE() << "loaded";
        } catch (const vcl::EOutOfResources &e) {
            EXPECT_EQ(e.Message(), "Failed to Load Stream");
        }
    }
}

TEST(LoadDescription, TooLargeForBothReadersFailsToLoadTheStream)
{
    const std::string huge = "{\\rtf1 " + std::string(formats::kMaxDocumentTextBytes + 1, 'a') + "}";
    EXPECT_THROW(loadDescription(bytesOf(huge)), vcl::EOutOfResources);
    // Line ends cost more than their byte: a flood of them is refused
    // before anything is built.
    EXPECT_FALSE(formats::readPlainText(bytesOf(std::string(formats::kMaxDocumentBytes / 32, '\n'))).has_value());
    // Each bound on its own: the text, and the lines' bookkeeping.
    EXPECT_FALSE(formats::readPlainText(bytesOf(std::string(formats::kMaxDocumentTextBytes + 1, 'a'))).has_value());
    std::string lines;
    for (std::size_t i = 0; i * (sizeof(formats::Paragraph) + sizeof(formats::TextRun)) <= formats::kMaxDocumentBytes;
         ++i)
        lines += "x\n";
    EXPECT_FALSE(formats::readPlainText(bytesOf(lines)).has_value());
}

// Long texts of short lines are read whole, as plain text and as rich
// text in one format; their many paragraphs cost bookkeeping, not a
// change of format or a block each.
TEST(LoadDescription, LongTextsOfShortLinesAreRead)
{
    struct Case {
        const char *name;
        std::string bytes;
        std::size_t paragraphs;
        bool rich;
    };
    std::string plain, rich = "{\\rtf1\\ansi ";
    for (int i = 0; i < 400000; ++i)
        plain += (i ? "\r\n\xD1\xF2\xF0 " : "\xD1\xF2\xF0 ") + std::to_string(i % 1000);
    for (int i = 0; i < 300000; ++i)
        rich += "p" + std::to_string(i % 10) + "\\par ";
    rich += "end}";
    for (const Case &c : { Case { "400,000 cp1251 lines", plain, 400000, false },
             Case { "300,000 rich-text paragraphs", rich, 300001, true } }) {
        SCOPED_TRACE(c.name);
        const formats::RichDocument doc = loadDescription(bytesOf(c.bytes));
        ASSERT_EQ(doc.paragraphs.size(), c.paragraphs);
        EXPECT_EQ(doc.paragraphs[1].runs.at(0).text, c.rich ? "p1" : "\u0421\u0442\u0440 1");
        EXPECT_EQ(doc.paragraphs.back().runs.at(0).text, c.rich ? "end" : "\u0421\u0442\u0440 999");
    }
}

// Files as word processors write them.

TEST(RealFiles, WordPadOnARussianSystem)
{
    const auto doc = loadDescription(fixture("wordpad_ansicpg1251.rtf"));
    ASSERT_EQ(doc.paragraphs.size(), 3u);
    EXPECT_EQ(doc.plainText(), "Ярославль — город на Волге.\nСпасо-Преображенский\nLatin text");
    const Fmt body = Fmt().family("Arial CYR").size(20);
    EXPECT_EQ(runsOf(doc.paragraphs[0]),
        (std::vector<Piece> { { "Ярославль — ", body }, { "город", Fmt(body).b() }, { " ", body },
            { "на Волге", Fmt(body).color(0xFF0000) }, { ".", body } }));
    EXPECT_EQ(doc.paragraphs[0].spaceAfterTwips, 200);
    EXPECT_EQ(doc.paragraphs[1].alignment, Alignment::Center);
    EXPECT_EQ(runsOf(doc.paragraphs[1]), (std::vector<Piece> { { "Спасо-Преображенский", Fmt(body).i() } }));
    EXPECT_EQ(doc.paragraphs[1].spaceAfterTwips, 0);
    EXPECT_EQ(runsOf(doc.paragraphs[2]), (std::vector<Piece> { { "Latin text", Fmt().family("Calibri").size(22) } }));
}

TEST(RealFiles, WordPadOnAWesternSystemWithACyrillicFont)
{
    const auto doc = loadDescription(fixture("wordpad_ansicpg1252_cyrillic_font.rtf"));
    EXPECT_EQ(doc.plainText(), "Café Кострома €");
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    EXPECT_EQ(runsOf(doc.paragraphs[0]),
        (std::vector<Piece> { { "Café ", Fmt().family("Arial").size(20) },
            { "Кострома", Fmt().family("Arial CYR").size(20) }, { " €", Fmt().family("Arial").size(20) } }));
}

TEST(RealFiles, LibreOfficeWithUnicodePairs)
{
    const auto doc = loadDescription(fixture("libreoffice_unicode_pairs.rtf"));
    ASSERT_EQ(doc.paragraphs.size(), 2u);
    EXPECT_EQ(doc.plainText(), "Ростов Великий\nГород на озере Неро.");
    EXPECT_EQ(runsOf(doc.paragraphs[0]),
        (std::vector<Piece> { { "Ростов Великий", Fmt().b().family("Liberation Sans").alternate("Arial").size(28) } }));
    EXPECT_EQ(doc.paragraphs[0].spaceBeforeTwips, 240);
    EXPECT_EQ(doc.paragraphs[0].spaceAfterTwips, 120);
    const Fmt body = Fmt().family("Liberation Serif").alternate("Times New Roman").size(24);
    EXPECT_EQ(runsOf(doc.paragraphs[1]),
        (std::vector<Piece> { { "Город ", body }, { "на", Fmt(body).i().color(0x000080) }, { " озере Неро.", body } }));
    EXPECT_EQ(doc.paragraphs[1].firstIndentTwips, 567);
}

TEST(RealFiles, WordWithThemeDataAndFields)
{
    const auto doc = loadDescription(fixture("word_generator_themedata.rtf"));
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    EXPECT_EQ(doc.plainText(), "Углич на Волге сайт.");
    const auto &p = doc.paragraphs[0];
    EXPECT_EQ(p.alignment, Alignment::Justify);
    EXPECT_EQ(p.firstIndentTwips, 709);
    EXPECT_EQ(p.spaceAfterTwips, 200);
    const Fmt body = Fmt().family("Calibri").size(22);
    EXPECT_EQ(runsOf(p),
        (std::vector<Piece> { { "Углич ", body }, { "на Волге", Fmt(body).back(0xFFFF00) }, { " ", body },
            { "сайт", Fmt(body).u().color(0x0000FF) }, { ".", body } }));
}

} // namespace
