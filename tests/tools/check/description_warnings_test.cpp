// The checks behind a description's warnings, on small fixtures: which
// code page a plain text reads in, which text is lost against its ground,
// what the box leaves out of rich text, which fonts the machine lacks,
// which lines are drawn over one another.

#include "formats/rich_text.h"
#include "formats/rtf/rtf_reader.h"
#include "rtl/text_codec.h"
#include "tools/check/description_look.h"
#include "tools/check/dropped_content.h"
#include "tools/check/text_encoding.h"

#include <QFont>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using datacheck::TextEncoding;

std::vector<std::uint8_t> bytesOf(const std::string &text)
{
    return { text.begin(), text.end() };
}

const std::string kProse = "Старинные города к северо-востоку от Москвы лежат на берегах Волги. Здесь каждый кремль "
                           "помнит князей, а монастыри стоят у дорог, как века назад. Поезд идёт до Ярославля "
                           "четыре часа.\r\n";

std::vector<std::uint8_t> inPage(const std::string &utf8, const vcl::CodePage &page)
{
    return bytesOf(vcl::fromUtf8(utf8, page));
}

std::vector<std::uint8_t> utf16(const std::string &utf8, bool littleEndian)
{
    std::vector<std::uint8_t> bytes;
    for (const char16_t unit : vcl::utf8ToUtf16(utf8)) {
        const auto low = static_cast<std::uint8_t>(unit & 0xFF), high = static_cast<std::uint8_t>(unit >> 8);
        bytes.push_back(littleEndian ? low : high);
        bytes.push_back(littleEndian ? high : low);
    }
    return bytes;
}

TEST(TextEncoding, CyrillicPagesAreToldFromCp1251ByTheirLetters)
{
    struct Case {
        const char *name;
        std::vector<std::uint8_t> bytes;
        TextEncoding expected;
    };
    const std::vector<Case> cases = {
        { "KOI8-R", inPage(kProse, vcl::CodePage::koi8r()), TextEncoding::Koi8r },
        { "cp866", inPage(kProse, *vcl::CodePage::find(866)), TextEncoding::Cp866 },
        { "Mac Cyrillic", inPage(kProse, *vcl::CodePage::find(10007)), TextEncoding::MacCyrillic },
        { "UTF-16 LE without a mark", utf16(kProse, true), TextEncoding::Utf16 },
        { "UTF-16 BE without a mark", utf16(kProse, false), TextEncoding::Utf16 },
        { "cp1251 prose", inPage(kProse, vcl::CodePage::windows1251()), TextEncoding::Cp1251 },
        { "cp1251 headings in capitals",
            inPage("ЯРОСЛАВЛЬ. СПАСО-ПРЕОБРАЖЕНСКИЙ МОНАСТЫРЬ\r\nЦЕРКОВЬ ИЛЬИ ПРОРОКА, XVII ВЕК\r\n",
                vcl::CodePage::windows1251()),
            TextEncoding::Cp1251 },
        { "cp1251 with quotes, dashes and the number sign",
            inPage(
                "«Золотое кольцо» — маршрут № 1: от Москвы… до Ростова „Великого“.\r\n", vcl::CodePage::windows1251()),
            TextEncoding::Cp1251 },
        // Small letters without я read the same in Mac Cyrillic: nothing to
        // tell them apart, so it stays cp1251.
        { "cp1251 the Mac page reads alike", inPage("лес и поле, река и город.", vcl::CodePage::windows1251()),
            TextEncoding::Cp1251 },
        { "English with a Cyrillic word",
            inPage("Tours to Ярославль leave daily at nine.", vcl::CodePage::windows1251()), TextEncoding::Cp1251 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(datacheck::textEncoding(c.bytes), c.expected) << c.name;
}

TEST(TextEncoding, GarbledWordsAreTheFirstOutsideAsciiAsShownAndAsMeant)
{
    const std::string text = "Tour 7:\r\nСтаринные города к северо-востоку от Москвы лежат на берегах Волги.\r\n";
    const std::vector<std::uint8_t> koi8 = inPage(text, vcl::CodePage::koi8r());
    const datacheck::GarbledWords words = datacheck::garbledWords(koi8, TextEncoding::Koi8r);
    EXPECT_EQ(words.meant, "Старинные города к северо-востоку от");
    EXPECT_EQ(words.shown, vcl::cp1251ToUtf8(vcl::fromUtf8(words.meant, vcl::CodePage::koi8r())));
    EXPECT_EQ(datacheck::garbledWords(utf16(text, true), TextEncoding::Utf16).meant, words.meant);
    // A long word is cut where a character ends, never inside one.
    const std::string longWord(200, 'x');
    const std::string utf8 = "Ё" + longWord;
    const datacheck::GarbledWords cut = datacheck::garbledWords(bytesOf(utf8), TextEncoding::Utf8);
    EXPECT_EQ(cut.meant, utf8.substr(0, 80));
}

TEST(Contrast, RatiosFollowRelativeLuminance)
{
    EXPECT_DOUBLE_EQ(datacheck::contrastRatio(0x000000, 0xFFFFFF), 21.0);
    EXPECT_DOUBLE_EQ(datacheck::contrastRatio(0x000080, 0x000080), 1.0);
    EXPECT_NEAR(datacheck::contrastRatio(0x2F5496, 0x000080), 2.16, 0.01);
    EXPECT_NEAR(datacheck::contrastRatio(0x80FFFF, 0x000080), 13.5, 0.1);
}

formats::TextRun run(
    const std::string &text, std::optional<std::uint32_t> color, std::optional<std::uint32_t> background = std::nullopt)
{
    formats::TextRun r;
    r.text = text;
    r.format.color = color;
    r.format.background = background;
    return r;
}

formats::RichDocument documentOf(std::vector<formats::TextRun> runs)
{
    formats::RichDocument doc;
    doc.paragraphs.emplace_back();
    doc.paragraphs.back().runs = std::move(runs);
    return doc;
}

const datacheck::BoxLook kBox { 0x000080, 0x80FFFF, QFont(QStringLiteral("Tahoma")) };

TEST(Contrast, TextIsCheckedAgainstWhatItIsDrawnOn)
{
    using Ground = datacheck::LowContrast::Ground;
    struct Case {
        const char *name;
        formats::RichDocument doc;
        std::vector<std::tuple<std::uint32_t, std::uint32_t, Ground, int>> expected; // text, ground, kind, runs
    };
    formats::RichDocument shaded = documentOf({});
    shaded.paragraphs.back().table = 0;
    formats::TableCell cell;
    cell.shading = 0xFFFFFF;
    cell.paragraphs.emplace_back();
    cell.paragraphs.back().runs = { run("в ячейке", std::nullopt), run("тёмный", 0x000000) };
    formats::TableRow row;
    row.cells = { cell };
    shaded.tables.push_back({ { row }, 0, { 1000 } });
    formats::RichDocument bullet = documentOf({ run("пункт", std::nullopt) });
    bullet.paragraphs.back().marker = { run("\u2022\t", 0x000000) };

    const std::vector<Case> cases = {
        { "the box's own colour", documentOf({ run("текст", std::nullopt) }), {} },
        { "navy on navy, twice",
            documentOf({ run("ссылка", 0x000080), run(" и ", std::nullopt), run("ещё", 0x000080) }),
            { { 0x000080, 0x000080, Ground::Box, 2 } } },
        { "blanks in black", documentOf({ run(" \t ", 0x000000) }), {} },
        { "light text on yellow", documentOf({ run("скидка", 0xE0FFFF, 0xFFFF00) }),
            { { 0xE0FFFF, 0xFFFF00, Ground::Highlight, 1 } } },
        { "black on yellow", documentOf({ run("скидка", 0x000000, 0xFFFF00) }), {} },
        { "a shaded cell", shaded, { { 0x80FFFF, 0xFFFFFF, Ground::Cell, 1 } } },
        { "a black bullet", bullet, { { 0x000000, 0x000080, Ground::Box, 1 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<datacheck::LowContrast> found = datacheck::lowContrastText(c.doc, kBox);
        ASSERT_EQ(found.size(), c.expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].text, std::get<0>(c.expected[i]));
            EXPECT_EQ(found[i].background, std::get<1>(c.expected[i]));
            EXPECT_EQ(found[i].ground, std::get<2>(c.expected[i]));
            EXPECT_EQ(found[i].runs, std::get<3>(c.expected[i]));
            EXPECT_LT(found[i].ratio, datacheck::kMinContrast);
        }
    }
}

TEST(Contrast, WordsAreTheFirstRunsOpeningWords)
{
    const auto found = datacheck::lowContrastText(
        documentOf({ run("Расписание пригородных поездов смотрите на странице агентства", 0x000000) }), kBox);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].words, "Расписание пригородных поездов смотрите на странице...");
}

TEST(DroppedContent, WhatTheBoxLeavesOutIsFound)
{
    struct Case {
        const char *name;
        std::string rtf;
        std::vector<std::string> emptyFields;
        std::vector<std::string> objects;
        int textBoxes;
    };
    const std::vector<Case> cases = {
        // The box shows a footnote after the text: nothing of it is dropped.
        { "a footnote", R"({\rtf1 Text.{\super\chftn}{\footnote\chftn\pard Note one.}})", {}, {}, 0 },
        { "a starred footnote", R"({\rtf1 A{\*\footnote \uc1\u1055?\u1088?\u1080\'3f}B})", {}, {}, 0 },
        { "a field with no result", R"({\rtf1 Date: {\field{\*\fldinst DATE \\@ "dd.MM.yyyy"}}.})",
            { R"(DATE \@ "dd.MM.yyyy")" }, {}, 0 },
        { "a field with a blank result", R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt { }}}})",
            { R"(HYPERLINK "x")" }, {}, 0 },
        { "a link with its words", R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt{\ul here}}}})", {}, {}, 0 },
        { "a starred result", R"({\rtf1 {\field{\*\fldinst PAGE}{\*\fldrslt 3}}})", {}, {}, 0 },
        { "a picture for a result",
            R"({\rtf1 {\field{\*\fldinst SHAPE}{\fldrslt{\shp{\*\shpinst{\sp{\sn pib}{\sv{\pict\pngblip 89}}}}}}}})",
            {}, {}, 0 },
        { "a field in a starred footnote", R"({\rtf1 {\*\footnote See {\field{\*\fldinst PAGE}}.}})", { "PAGE" }, {},
            0 },
        { "a field in a header is never shown", R"({\rtf1 {\header {\field{\*\fldinst PAGE}}}Body.})", {}, {}, 0 },
        { "an object", R"({\rtf1 {\object\objemb{\*\objclass Paint.Picture}{\*\objdata 0105}{\result{\pict 89}}}})", {},
            { "Paint.Picture" }, 0 },
        { "a text box", R"({\rtf1 {\shp{\*\shpinst{\sp{\sn fillColor}{\sv 255}}{\shptxt\pard Boxed words\par}}}})", {},
            {}, 1 },
        { "an empty text box", R"({\rtf1 {\shp{\*\shpinst{\shptxt\pard\par}}}})", {}, {}, 0 },
        { "plain rich text", R"({\rtf1{\fonttbl{\f0 Arial;}}{\info{\title footnote}}\f0 Just text.\par})", {}, {}, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const datacheck::DroppedContent found = datacheck::droppedContent(bytesOf(c.rtf));
        EXPECT_EQ(found.emptyFields, c.emptyFields);
        EXPECT_EQ(found.objects, c.objects);
        EXPECT_EQ(found.textBoxes, c.textBoxes);
        EXPECT_EQ(found.emptyFieldCount, static_cast<int>(c.emptyFields.size()));
        EXPECT_EQ(found.objectCount, static_cast<int>(c.objects.size()));
        EXPECT_EQ(found.empty(), c.emptyFields.empty() && c.objects.empty() && c.textBoxes == 0);
    }
}

// However many there are, only the first few instructions are kept.
TEST(DroppedContent, ManyFieldsAndObjectsAreCountedAndTheFirstNamed)
{
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 10000; ++i)
        rtf += "{\\field{\\*\\fldinst PAGE " + std::to_string(i) + "}}{\\object{\\*\\objclass C" + std::to_string(i)
            + "}}";
    const datacheck::DroppedContent found = datacheck::droppedContent(bytesOf(rtf + "}"));
    EXPECT_EQ(found.emptyFieldCount, 10000);
    EXPECT_EQ(found.emptyFields, (std::vector<std::string> { "PAGE 0", "PAGE 1", "PAGE 2" }));
    EXPECT_EQ(found.objectCount, 10000);
    EXPECT_EQ(found.objects, (std::vector<std::string> { "C0", "C1", "C2" }));
}

TEST(DroppedContent, UnbalancedAndDeepGroupsEndTheScanQuietly)
{
    const std::string deep
        = "{\\rtf1 " + std::string(5000, '{') + "\\field{\\*\\fldinst PAGE}" + std::string(5000, '}');
    EXPECT_EQ(datacheck::droppedContent(bytesOf(deep)).emptyFieldCount, 0);
    const datacheck::DroppedContent open = datacheck::droppedContent(bytesOf("{\\rtf1 {\\field{\\*\\fldinst PAGE"));
    EXPECT_TRUE(open.emptyFields.empty()); // never closed: nothing known of its result
    EXPECT_EQ(datacheck::droppedContent(bytesOf("}}}{\\rtf1 {\\object x}}}}")).objectCount, 1);
}

formats::TextRun inFont(
    const std::string &text, const std::string &family, std::optional<std::string> alternate = std::nullopt)
{
    formats::TextRun r = run(text, std::nullopt);
    r.format.fontFamily = family;
    r.format.fontAlternate = std::move(alternate);
    return r;
}

TEST(MissingFonts, OnlyFamiliesNothingResolvesAreListed)
{
    const formats::RichDocument doc = documentOf({
        inFont("Вязь", "Izhitsa"), inFont("ещё вязь", "Izhitsa"),
        inFont("Заголовок", "Times New Roman"), // fontconfig's metric-compatible face
        inFont("Текст", "Arial CYR"), // Arial, as Windows shows it
        inFont("Код", "No Such Face 1", "Courier New"), // its \falt
        inFont(" ", "No Such Face 2"), // no text to show
    });
    const std::vector<datacheck::MissingFont> found = datacheck::missingFonts(doc, kBox);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].family, "Izhitsa");
    EXPECT_EQ(found[0].words, "Вязь");
    EXPECT_FALSE(found[0].shownIn.empty());
    EXPECT_NE(found[0].shownIn, "Izhitsa");
}

// AbiWord has been seen to write a spacing of 0.6 cm as exactly 4 twips.
TEST(CrampedLines, SpacingFarUnderTheTextIsFound)
{
    struct Case {
        const char *name;
        std::string rtf;
        int paragraphs; // 0: none found
        int textTwips;
    };
    const std::vector<Case> cases = {
        { "exactly 4 twips", R"({\rtf1\sl-4\slmult0\fs24 Местная кухня\par Ещё\par})", 2, 240 },
        { "exactly a little under the text", R"({\rtf1\sl-200\slmult0\fs24 Текст\par})", 0, 0 },
        { "exactly more than the text", R"({\rtf1\sl-340\slmult0\fs24 Текст\par})", 0, 0 },
        { "a tenth of a line", R"({\rtf1\sl24\slmult1 Текст\par})", 1, 240 },
        { "at least a few twips", R"({\rtf1\sl4\slmult0 Текст\par})", 0, 0 },
        { "rich text's own 12 pt, exactly 3 pt", R"({\rtf1\sl-60\slmult0 Текст\par})", 1, 240 },
        { "in a table's cell", R"({\rtf1\trowd\cellx2000\pard\intbl\sl-4\slmult0 Ячейка\cell\row})", 1, 240 },
        { "single spacing", R"({\rtf1 Текст\par})", 0, 0 },
    };
    QFont font("Tahoma");
    font.setPixelSize(11);
    const datacheck::BoxLook look { 0x000080, 0x80FFFF, font };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = formats::readRtf(bytesOf(c.rtf));
        ASSERT_TRUE(doc.has_value());
        const std::optional<datacheck::CrampedLines> found = datacheck::crampedLines(*doc, look);
        ASSERT_EQ(found.has_value(), c.paragraphs > 0);
        if (!found)
            continue;
        EXPECT_EQ(found->paragraphs, c.paragraphs);
        EXPECT_EQ(found->textTwips, c.textTwips);
        EXPECT_FALSE(found->words.empty());
    }
}

} // namespace
