#include "formats/rtf/rtf_reader.h"
#include "tests/formats/rich_text_test_support.h"

#include <gtest/gtest.h>

using namespace std::string_literals;
using formats::Alignment;
using formats::readRtf;
using rtftest::bytesOf;
using rtftest::Fmt;
using rtftest::Piece;
using rtftest::runsOf;

namespace {

struct SnippetCase {
    const char *name;
    std::string rtf;
    std::string text; // the whole document, paragraphs joined by '\n'
    std::vector<Piece> runs; // of the first paragraph
};

void PrintTo(const SnippetCase &c, std::ostream *os)
{
    *os << c.name;
}

class RtfSnippet : public testing::TestWithParam<SnippetCase> { };

TEST_P(RtfSnippet, ReadsTextAndFormats)
{
    const SnippetCase &c = GetParam();
    const auto doc = readRtf(bytesOf(c.rtf));
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->plainText(), c.text);
    ASSERT_FALSE(doc->paragraphs.empty());
    EXPECT_EQ(runsOf(doc->paragraphs.front()), c.runs);
}

const char kColors[] = R"({\colortbl;\red255\green0\blue0;\red0\green0\blue128;\red255\green255\blue0;})";
const char kFonts[] = R"({\fonttbl{\f0\fswiss Arial;}{\f1\fmodern\fcharset0 Courier New;}{\f2\fnil Tahoma;}})";

INSTANTIATE_TEST_SUITE_P(Table, RtfSnippet,
    testing::Values(SnippetCase { "plain", R"({\rtf1 Hello})", "Hello", { { "Hello", {} } } },
        SnippetCase { "toggles with zero parameters turning off",
            R"({\rtf1 a\b b\b0\i c\i0\ul d\ulnone\strike e\strike0 f\uldb g\ul0 h\b1 i\b0 j})", "abcdefghij",
            { { "a", {} }, { "b", Fmt().b() }, { "c", Fmt().i() }, { "d", Fmt().u() }, { "e", Fmt().s() }, { "f", {} },
                { "g", Fmt().u() }, { "h", {} }, { "i", Fmt().b() }, { "j", {} } } },
        SnippetCase { "underline colour is not underline", R"({\rtf1\ulc2 a})", "a", { { "a", {} } } },
        SnippetCase { "a group restores the format", R"({\rtf1 a{\b\i b{\ulnone c}}d})", "abcd",
            { { "a", {} }, { "bc", Fmt().b().i() }, { "d", {} } } },
        SnippetCase { "control symbols", R"({\rtf1 \{x\}\\ a\~b\-c\_d})", "{x}\\ a\u00A0bc\u2011d",
            { { "{x}\\ a\u00A0bc\u2011d", {} } } },
        SnippetCase { "par, line and tab", R"({\rtf1 a\tab b\line c\par d})", "a\tb\nc\nd", { { "a\tb\nc", {} } } },
        SnippetCase { "backslash before a line end is a paragraph mark", "{\\rtf1 a\\\r\nb}", "a\nb", { { "a", {} } } },
        SnippetCase { "line ends in the source are not text", "{\\rtf1 a\r\nb\nc\rd}", "abcd", { { "abcd", {} } } },
        SnippetCase { "special characters", R"({\rtf1 \ldblquote x\rdblquote\emdash\bullet})",
            "\u201Cx\u201D\u2014\u2022", { { "\u201Cx\u201D\u2014\u2022", {} } } },
        SnippetCase {
            "unknown control words are ignored", R"({\rtf1 a\foo123 b\zz c\x-7 d})", "abcd", { { "abcd", {} } } },
        SnippetCase { "hex escapes in Western text by default", R"({\rtf1\ansi caf\'e9 \'80\'9c})", "caf\u00E9 €œ",
            { { "caf\u00E9 €œ", {} } } },
        SnippetCase { "hex escapes in the document's code page 1251", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'b8})",
            "Приё", { { "Приё", {} } } },
        SnippetCase {
            "raw 8-bit bytes decode like hex escapes", "{\\rtf1\\ansi\\ansicpg1251 \xcf\xf0}", "Пр", { { "Пр", {} } } },
        SnippetCase { "a Cyrillic font's charset overrides the Western document",
            R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\fnil\fcharset204 Arial CYR;}}\f0 \'e9\f1 \'e9})",
            "éй", { { "é", Fmt().family("Arial") }, { "й", Fmt().family("Arial CYR") } } },
        SnippetCase { "a Western font's charset overrides the Cyrillic document",
            R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fnil\fcharset0 Arial;}{\f1\fnil Tahoma;}}\f0\'e9\f1\'e9})", "éй",
            { { "é", Fmt().family("Arial") }, { "й", Fmt().family("Tahoma") } } },
        SnippetCase { "the DOS Cyrillic page", R"({\rtf1\ansi\ansicpg866 \'8c\'ae\'e1\'aa\'a2\'a0})", "Москва",
            { { "Москва", {} } } },
        SnippetCase { "the Mac Cyrillic page", R"({\rtf1\mac\ansicpg10007 \'8c\'ee\'f1\'ea\'e2\'e0 \'dd})", "Москва Ё",
            { { "Москва Ё", {} } } },
        SnippetCase {
            "a Mac document without a page is Mac Roman", R"({\rtf1\mac \'8e\'d2\'d3})", "é“”", { { "é“”", {} } } },
        SnippetCase { "fonts' Central European and Greek character sets",
            R"({\rtf1\ansi{\fonttbl{\f0\fcharset238 A;}{\f1\fcharset161 B;}}\f0\'e8\f1\'e8})", "čθ",
            { { "č", Fmt().family("A") }, { "θ", Fmt().family("B") } } },
        SnippetCase { "a font entry's alternative family",
            R"({\rtf1{\fonttbl{\f0\froman\fprq2\fcharset0 Liberation Serif{\*\falt Times New Roman};}}\f0 x})", "x",
            { { "x", Fmt().family("Liberation Serif").alternate("Times New Roman") } } },
        SnippetCase { "a starred destination the reader knows is read, others skipped",
            R"({\rtf1 a{\field{\*\fldinst HYPERLINK "u"}{\*\fldrslt link}}{\*\unknown x}{\*\falt y}{\*\bkmkstart z} b})",
            "alink b", { { "alink b", {} } } },
        SnippetCase { "a font's own code page", R"({\rtf1\ansi{\fonttbl{\f0\cpg1251 Tahoma;}}\f0\'c0})", "А",
            { { "А", Fmt().family("Tahoma") } } },
        SnippetCase {
            "unicode with the default single fallback", R"({\rtf1 \u1055?\u1088\'3f!})", "Пр!", { { "Пр!", {} } } },
        SnippetCase { "unicode with two fallback bytes", R"({\rtf1\uc2 \u1055\'cf\'cf x})", "П x", { { "П x", {} } } },
        SnippetCase { "unicode with no fallback", R"({\rtf1\uc0 \u1055 x})", "Пx", { { "Пx", {} } } },
        SnippetCase { "the fallback count belongs to its group", R"({\rtf1\uc1 {\uc2 \u1055 ab}\u1088 cd})", "Прd",
            { { "Прd", {} } } },
        SnippetCase { "a fallback control word counts as one", R"({\rtf1 \u1055\tab x})", "Пx", { { "Пx", {} } } },
        SnippetCase { "skipping stops at a group's start", R"({\rtf1\uc2 \u1055{b}c})", "Пbc", { { "Пbc", {} } } },
        SnippetCase { "skipping stops at a group's end", R"({\rtf1\uc3 {\u1055 a}b})", "Пb", { { "Пb", {} } } },
        SnippetCase { "negative unicode is the upper half", R"({\rtf1 \u-24000?})", "\uA240", { { "\uA240", {} } } },
        // Symbol and Wingdings picture other characters than their codes
        // name; Word writes those codes in U+F020-U+F0FF, often in the
        // item's own font.
        SnippetCase { "a private-use code is Symbol's in a text font",
            R"({\rtf1{\fonttbl{\f0 Times New Roman;}}\f0 \u61623?\u-3912? \u61568?\u61471?})",
            "\u2022\u00F7 \uF080\uF01F", { { "\u2022\u00F7 \uF080\uF01F", Fmt().family("Times New Roman") } } },
        SnippetCase { "Symbol's bytes are its own, not the document's page",
            R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset2 Symbol;}}\f0 \'b7\'61 b\'e5\'ae\'b9\'a0\'80})",
            "\u2022\u03B1 \u03B2\u2211\u2192\u2260\u20AC\u0080",
            { { "\u2022\u03B1 \u03B2\u2211\u2192\u2260\u20AC\u0080", Fmt().family("Symbol") } } },
        SnippetCase { "Wingdings' bullets by byte and by private-use code",
            R"({\rtf1{\fonttbl{\f0\fcharset2 Wingdings;}}\f0 \'a7\'d8\'fcvnq\'a8\u61664?\u61607?z})",
            "\u25AA\u27A2\u2714\u2756\u25A0\u2751\u25FB\u27A1\u25AAz",
            { { "\u25AA\u27A2\u2714\u2756\u25A0\u2751\u25FB\u27A1\u25AAz", Fmt().family("Wingdings") } } },
        SnippetCase { "a symbol font's text ends with the font",
            R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}}\f0 a{\f1 a}a})", "a\u03B1a",
            { { "a", Fmt().family("Arial") }, { "\u03B1", Fmt().family("Symbol") }, { "a", Fmt().family("Arial") } } },
        SnippetCase { "surrogate pairs join", R"({\rtf1 \u-10179?\u-8704?})", "\U0001F600", { { "\U0001F600", {} } } },
        SnippetCase { "a lone surrogate is replaced", R"({\rtf1 \u-8704?x})", "\uFFFDx", { { "\uFFFDx", {} } } },
        SnippetCase { "an unpaired high surrogate is one replacement", R"({\rtf1 \u-10179?\u-10179?\u-8704?})",
            "\uFFFD\U0001F600", { { "\uFFFD\U0001F600", {} } } },
        SnippetCase { "colours, the auto entry and indexes past the table",
            "{\\rtf1"s + kColors + R"(a\cf1 b\cf9 c\cf2 d\cf0 e\cf-1 f})", "abcdef",
            { { "a", {} }, { "bc", Fmt().color(0xFF0000) }, { "d", Fmt().color(0x000080) }, { "ef", {} } } },
        SnippetCase { "highlight and background",
            "{\\rtf1"s + kColors + R"(\highlight3 a\highlight0 b\cb3 c\cb0 d\highlight77 e})", "abcde",
            { { "a", Fmt().back(0xFFFF00) }, { "b", {} }, { "c", Fmt().back(0xFFFF00) }, { "de", {} } } },
        SnippetCase { "a colour table without the auto entry", R"({\rtf1{\colortbl\red1\green2\blue3;}\cf0 a})", "a",
            { { "a", Fmt().color(0x010203) } } },
        SnippetCase { "font size within bounds", R"({\rtf1 \fs28 a\fs0 b\fs99999 c\fs-4 d\fs20 e})", "abcde",
            { { "abcd", Fmt().size(28) }, { "e", Fmt().size(20) } } },
        SnippetCase { "plain resets the character format", R"({\rtf1\b\i\ul\strike\fs30 a\plain b})", "ab",
            { { "a", Fmt().b().i().u().s().size(30) }, { "b", {} } } },
        SnippetCase { "fonts outside the table are ignored", "{\\rtf1"s + kFonts + R"(\f1 a\f7 b\f0 c\f-1 d})", "abcd",
            { { "ab", Fmt().family("Courier New") }, { "cd", Fmt().family("Arial") } } },
        SnippetCase { "the default font", "{\\rtf1\\deff2"s + kFonts + R"(a\f0 b\plain c})", "abc",
            { { "a", Fmt().family("Tahoma") }, { "b", Fmt().family("Arial") }, { "c", Fmt().family("Tahoma") } } },
        SnippetCase { "font entries without their own groups",
            R"({\rtf1{\fonttbl\f0\fswiss Arial;\f1\froman Times New Roman;}\f1 a})", "a",
            { { "a", Fmt().family("Times New Roman") } } },
        SnippetCase { "font names in unicode",
            R"({\rtf1{\fonttbl{\f0\fnil \u1058?\u1072?\u1093?\u1086?\u1084?\u1072?;}}\f0 a})", "a",
            { { "a", Fmt().family("Тахома") } } },
        SnippetCase { "field results show, their instructions do not",
            R"({\rtf1 a{\field{\*\fldinst HYPERLINK "x"}{\fldrslt {\ul link}}}{\field{\fldinst PAGE}{\fldrslt 1}}b})",
            "alink1b", { { "a", {} }, { "link", Fmt().u() }, { "1b", {} } } },
        SnippetCase { "list text stays as the bullet readers fall back to",
            R"({\rtf1{\*\pn\pnlvlblt{\pntxtb x}}{\pntext\'b7\tab}item})", "\u00B7\titem", { { "item", {} } } },
        // The block is the picture's data: the picture stands between the
        // text's two runs.
        SnippetCase { "a binary block in a picture may hold braces", "{\\rtf1 a{\\pict\\pngblip\\bin6 }}{\\{x}b}", "ab",
            { { "a", {} }, { "", {} }, { "b", {} } } },
        SnippetCase { "a binary block in the text is not text", "{\\rtf1 a\\bin3 x\0zb}"s, "ab", { { "ab", {} } } },
        SnippetCase {
            "a binary block past the end ends the data", R"({\rtf1 a\bin999999999999 bc})", "a", { { "a", {} } } },
        SnippetCase { "a negative binary length is empty", R"({\rtf1 a\bin-5 b})", "ab", { { "ab", {} } } },
        SnippetCase { "a binary block as unicode fallback", "{\\rtf1 \\u1055\\bin2 ??x}", "Пx", { { "Пx", {} } } },
        SnippetCase { "NUL bytes in rich text are dropped", "{\\rtf1 a\0b}"s, "ab", { { "ab", {} } } },
        SnippetCase {
            "groups left open at the end close", R"({\rtf1 a{\b b)", "ab", { { "a", {} }, { "b", Fmt().b() } } },
        SnippetCase { "what follows the outermost group is ignored", "{\\rtf1 a}b\r\n\0"s, "a", { { "a", {} } } },
        SnippetCase { "an empty document has one empty paragraph", R"({\rtf1})", "", {} },
        SnippetCase { "the bare magic is rich text", R"({\rtf)", "", {} },
        SnippetCase { "the last paragraph mark closes the document", R"({\rtf1 a\par})", "a", { { "a", {} } } },
        SnippetCase { "an empty line before the last mark stays", R"({\rtf1 a\par\par})", "a\n", { { "a", {} } } },
        SnippetCase { "huge parameters saturate", R"({\rtf1 \fs99999999999999999999 a\u99999999999?b})", "ab",
            { { "ab", {} } } }),
    [](const testing::TestParamInfo<SnippetCase> &info) {
        std::string name;
        for (const char *p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Each destination hides its whole group, nested groups and paragraph
// marks included, and the text around it stays.
class SkippedDestination : public testing::TestWithParam<const char *> { };

TEST_P(SkippedDestination, HidesItsGroup)
{
    const std::string rtf = "{\\rtf1 a{\\"s + GetParam() + " hidden {\\b nested\\par} \\'e9\\u1055?;}{\\b b}{\\*\\"
        + GetParam() + " x}c}";
    const auto doc = readRtf(bytesOf(rtf));
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->plainText(), "abc");
}

INSTANTIATE_TEST_SUITE_P(Names, SkippedDestination,
    testing::Values("info", "stylesheet", "pict", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "object", "fldinst", "listtable", "listoverridetable", "rsidtbl", "xmlnstbl", "themedata",
        "colorschememapping", "datastore", "latentstyles", "generator"));

// Footnotes are shown after the text, an empty line before them, each
// numbered as its mark in the text; the text around a note goes on as if
// the note were not there.
TEST(RtfReader, FootnotesFollowTheText)
{
    struct Case {
        const char *name;
        std::string rtf;
        std::string text;
    };
    const std::vector<Case> cases = {
        { "as Word writes them",
            R"({\rtf1 Text{\super\chftn}{\footnote\pard\plain{\super\chftn} Note one.} more.\par Next.})",
            "Text1 more.\nNext.\n\n1 Note one." },
        { "starred inside the mark's group, as LibreOffice writes them",
            R"({\rtf1 A{\super \chftn{\*\footnote \chftn\pard\plain Note.}}B})", "A1B\n\n1Note." },
        { "numbered in turn, with paragraphs of their own",
            R"({\rtf1 a{\super\chftn}{\footnote{\super\chftn} x\par y}b{\super\chftn}{\footnote{\super\chftn} z}c})",
            "a1b2c\n\n1 x\ny\n2 z" },
        { "a typed mark", R"({\rtf1 a*{\footnote * n}})", "a*\n\n* n" },
        { "a file cut short inside a note", R"({\rtf1 a{\footnote n)", "a\n\nn" },
        { "a note inside a list item keeps the item's number",
            R"({\rtf1 {\listtext 1.\tab}item{\footnote n}\par after})", "1.\titem\nafter\n\nn" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = readRtf(bytesOf(c.rtf));
        ASSERT_TRUE(doc.has_value());
        EXPECT_EQ(doc->plainText(), c.text);
    }
    // The mark keeps its format.
    const auto doc = readRtf(bytesOf(R"({\rtf1 a{\super\chftn}{\footnote n}})"));
    ASSERT_TRUE(doc.has_value());
    ASSERT_EQ(doc->paragraphs.front().runs.size(), 2u);
    EXPECT_EQ(doc->paragraphs.front().runs[1].text, "1");
    EXPECT_EQ(doc->paragraphs.front().runs[1].format.position, formats::VerticalPosition::Super);
    // A note in a table's cell leaves the table whole.
    const auto table
        = readRtf(bytesOf(R"({\rtf1\trowd\cellx1000\cellx2000\intbl c{\footnote n}\cell d\cell\row\pard after})"));
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->tables.size(), 1u);
    ASSERT_EQ(table->tables[0].rows.size(), 1u);
    EXPECT_EQ(table->tables[0].rows[0].cells.size(), 2u);
    EXPECT_EQ(table->paragraphs.back().runs.at(0).text, "n");
}

TEST(RtfReader, UnknownIgnorableDestinationsAreSkippedAnywhere)
{
    const auto doc = readRtf(bytesOf(R"({\rtf1 a{\*\shppict{\pict x}}{\*\bkmkstart y}{\*\pn{\pntxta .}}b})"));
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->plainText(), "ab");
}

TEST(RtfReader, ParagraphFormatsAreTakenAtTheParagraphMark)
{
    const auto doc = readRtf(bytesOf(R"({\rtf1\qc\li720\ri360\fi-360\sb120\sa240 a\par)"
                                     R"(\pard b\par)"
                                     R"({\qr c\par})"
                                     R"(\qj d\qc\par)"
                                     R"(\pard\li99999999 e})"));
    ASSERT_TRUE(doc.has_value());
    ASSERT_EQ(doc->paragraphs.size(), 5u);
    const auto &p = doc->paragraphs;
    EXPECT_EQ(p[0].alignment, Alignment::Center);
    EXPECT_EQ(p[0].leftIndentTwips, 720);
    EXPECT_EQ(p[0].rightIndentTwips, 360);
    EXPECT_EQ(p[0].firstIndentTwips, -360);
    EXPECT_EQ(p[0].spaceBeforeTwips, 120);
    EXPECT_EQ(p[0].spaceAfterTwips, 240);
    EXPECT_EQ(p[1].alignment, Alignment::Left);
    EXPECT_EQ(p[1].leftIndentTwips, 0);
    EXPECT_EQ(p[1].firstIndentTwips, 0);
    EXPECT_EQ(p[1].spaceAfterTwips, 0);
    EXPECT_EQ(p[2].alignment, Alignment::Right);
    // The last word before the mark wins.
    EXPECT_EQ(p[3].alignment, Alignment::Center);
    // Indents are bounded, so the view never meets an absurd margin.
    EXPECT_EQ(p[4].leftIndentTwips, 31680);
}

// A list item's number or bullet is its list text, kept apart from the
// item's text: the document's \listtext up to its tab, else one made from
// the old-style numbering, at the item's size where it names none.
TEST(RtfReader, ListTextIsTheItemsMarker)
{
    const struct {
        const char *name;
        std::string rtf;
        std::vector<std::vector<Piece>> markers; // of each paragraph
        std::string text;
    } cases[] = {
        { "LibreOffice bullets and a nested level",
            R"({\rtf1 {\listtext\pard\plain \u8226\'95\tab}\ilvl0\ls2 \li720\fi-360\fs32 one\par)"
            R"({\listtext\pard\plain a)\tab}\ilvl1\ls2 \li1080\fi-360\fs32 two\par})",
            { { { "\u2022", Fmt().size(32) } }, { { "a)", Fmt().size(32) } } }, "\u2022\tone\na)\ttwo" },
        { "a plain list text takes the item's format, one of its own keeps it",
            R"({\rtf1{\fonttbl{\f0 Serif;}{\f1 Sans;}{\f2 Symbol;}}\deff0{\colortbl;\red255\green0\blue0;})"
            R"(\f1\fs32\b\cf1{\listtext\pard\plain 1.\tab}\li431\fi-431 Title\par)"
            R"(\pard\plain\fs24{\listtext\pard\plain\f2 \'b7\tab}\li720\fi-360 item\par})",
            { { { "1.", Fmt().family("Sans").size(32).b().color(0xFF0000) } },
                { { "\u2022", Fmt().family("Symbol").size(24) } } },
            "1.\tTitle\n\u2022\titem" },
        { "an outline heading's empty list text shows nothing",
            R"({\rtf1\qc\b {\listtext\pard\plain \tab}\ls1 \li431\fi-431 Title\par})", { {} }, "Title" },
        { "AbiWord's bullet without a tab",
            R"({\rtf1 {\listtext\pard\fi-360\bullet }\pard\plain{\li720\fi-360{\*\pn\pnlvlblt{\pntxtb\bullet}}\fs24 x\par}})",
            { { { "\u2022", Fmt().size(24) } } }, "\u2022\tx" },
        { "AbiWord's numbers only in its numbering",
            R"({\rtf1 {\listtext\pard\fi-431\li720 }{\li720\fi-431{\*\pn\pnlvlbody\pndec\pnstart1{\pntxta .}}\ls3 a\par})"
            R"({\listtext\pard\fi-431\li720 }{\li720\fi-431{\*\pn\pnlvlbody\pndec\pnstart1{\pntxta .}}\ls3 b\par})"
            R"({\li1080\fi-431{\*\pn\pnlvlbody\pnlcltr\pnstart1{\pntxta )}}\ls3\ilvl1 c\par})"
            R"({\li720\fi-431{\*\pn\pnlvlbody\pndec\pnstart1{\pntxta .}}\ls3 d\par})"
            R"({\li1080\fi-431{\*\pn\pnlvlbody\pnucrm\pnstart1{\pntxtb (}{\pntxta )}}\ls3\ilvl1 e\par}})",
            { { { "1.", {} } }, { { "2.", {} } }, { { "a)", {} } }, { { "3.", {} } }, { { "(I)", {} } } },
            "1.\ta\n2.\tb\na)\tc\n3.\td\n(I)\te" },
        { "AbiWord's nested numbers carry the outer number and start again under each",
            R"({\rtf1 {\li720{\*\pn\pnlvlbody\pndec{\pntxta .}}\ls3 a\par})"
            R"({\li1440{\*\pn\pnprev\pnlvl9\pndec{\pntxta .}}\ls4\ilvl1 b\par})"
            R"({\li1440{\*\pn\pnprev\pnlvl9\pndec{\pntxta .}}\ls4\ilvl1 c\par})"
            R"({\li720{\*\pn\pnlvlbody\pndec{\pntxta .}}\ls3 d\par})"
            R"({\li1440{\*\pn\pnprev\pnlvl9\pndec{\pntxta .}}\ls4\ilvl1 e\par})"
            R"({\li2160{\*\pn\pnprev\pnlvl9\pnlcltr{\pntxtb (}{\pntxta )}}\ls5\ilvl2 f\par})"
            R"({\li1440{\*\pn\pnlvl9\pndec{\pntxta .}}\ls4\ilvl1 g\par}})",
            { { { "1.", {} } }, { { "1.1.", {} } }, { { "1.2.", {} } }, { { "2.", {} } }, { { "2.1.", {} } },
                { { "(2.1.a)", {} } }, { { "2.", {} } } },
            "1.\ta\n1.1.\tb\n1.2.\tc\n2.\td\n2.1.\te\n(2.1.a)\tf\n2.\tg" },
        { "Word's outline levels with the outer number",
            R"({\rtf1 {\*\pn\pnlvl1\pndec{\pntxta .}}\ls1 a\par{\*\pn\pnlvl2\pnprev\pndec{\pntxta .}}\ls1 b\par)"
            R"({\*\pn\pnlvl3\pnprev\pndec}\ls1 c\par})",
            { { { "1.", {} } }, { { "1.1.", {} } }, { { "1.1.1", {} } } }, "1.\ta\n1.1.\tb\n1.1.1\tc" },
        { "AbiWord's list text that holds the item's text after its tab",
            R"({\rtf1 {\listtext\pard\fi-360\li1440{\fs24\tab item}{\par}}})", { {} }, "item" },
        { "a list text too long for a number is the item's text",
            "{\\rtf1 {\\listtext " + std::string(300, 'x') + "}y\\par}", { {} }, std::string(300, 'x') + "y" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = readRtf(bytesOf(c.rtf));
        ASSERT_TRUE(doc.has_value());
        EXPECT_EQ(doc->plainText(), c.text);
        ASSERT_EQ(doc->paragraphs.size(), c.markers.size());
        for (std::size_t i = 0; i < c.markers.size(); ++i) {
            std::vector<Piece> marker;
            for (const formats::TextRun &run : doc->paragraphs[i].marker)
                marker.push_back({ run.text, run.format });
            EXPECT_EQ(marker, c.markers[i]) << "paragraph " << i;
        }
    }
}

// Tab stops, the default tab step, line spacing, and raised, lowered and
// capitalised text, as LibreOffice, pandoc and AbiWord write them.
TEST(RtfReader, TabsSpacingAndPositions)
{
    const auto doc = readRtf(bytesOf(
        R"({\rtf1\deftab709 \tx1701\tqc\tx3118\tqr\tx5386\tqdec\tx3402\sl360\slmult1 a\par)"
        R"(\pard\sl-340\slmult0 b{\super 2}{\sub 3}{\*\updnprop8000}\up8 u\dn2 d\up0\caps c\caps0\scaps s\plain n\par})"));
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->defaultTabTwips, 709);
    ASSERT_EQ(doc->paragraphs.size(), 2u);
    const formats::Paragraph &first = doc->paragraphs[0];
    using formats::TabKind;
    EXPECT_EQ(first.tabs,
        (std::vector<formats::TabStop> { { 1701, TabKind::Left }, { 3118, TabKind::Center }, { 5386, TabKind::Right },
            { 3402, TabKind::Decimal } }));
    EXPECT_EQ(first.lineSpacingTwips, 360);
    EXPECT_TRUE(first.lineSpacingMultiple);
    const formats::Paragraph &second = doc->paragraphs[1];
    EXPECT_TRUE(second.tabs.empty());
    EXPECT_EQ(second.lineSpacingTwips, -340);
    EXPECT_FALSE(second.lineSpacingMultiple);
    const auto at = [](formats::VerticalPosition p, int raise) {
        formats::CharFormat f;
        f.position = p;
        f.raiseHalfPoints = raise;
        return f;
    };
    using formats::VerticalPosition;
    formats::CharFormat caps, smallCaps;
    caps.caps = true;
    smallCaps.smallCaps = true;
    EXPECT_EQ(runsOf(second),
        (std::vector<Piece> { { "b", {} }, { "2", at(VerticalPosition::Super, 0) },
            { "3", at(VerticalPosition::Sub, 0) }, { "u", at(VerticalPosition::Baseline, 8) },
            { "d", at(VerticalPosition::Baseline, -2) }, { "c", caps }, { "s", smallCaps }, { "n", {} } }));
    EXPECT_EQ(readRtf(bytesOf(R"({\rtf1 x})"))->defaultTabTwips, 720);
}

TEST(RtfReader, RefusesWhatIsNotRichText)
{
    for (const std::string &bytes : { ""s, "Hello"s, " {\\rtf1 a}"s, "\xEF\xBB\xBF{\\rtf1 a}"s, "{\\rt"s, "{\\RTF1 a}"s,
             "{\\urtf1 a}"s, "\\rtf1 a}"s })
        EXPECT_FALSE(readRtf(bytesOf(bytes)).has_value()) << bytes;
}

std::string nested(int depth)
{
    return "{\\rtf1" + std::string(depth - 1, '{') + "deep" + std::string(depth, '}');
}

TEST(RtfReader, NestingIsBounded)
{
    const auto atLimit = readRtf(bytesOf(nested(formats::kMaxRtfGroupDepth)));
    ASSERT_TRUE(atLimit.has_value());
    EXPECT_EQ(atLimit->plainText(), "deep");
    EXPECT_FALSE(readRtf(bytesOf(nested(formats::kMaxRtfGroupDepth + 1))).has_value());
    // Depth counts inside skipped destinations too: the stack is the same.
    EXPECT_FALSE(readRtf(bytesOf("{\\rtf1{\\info" + std::string(400, '{') + std::string(401, '}') + "}")).has_value());
}

TEST(RtfReader, DocumentSizeIsBounded)
{
    std::string text = "{\\rtf1 " + std::string(formats::kMaxDocumentTextBytes + 1, 'a') + "}";
    EXPECT_FALSE(readRtf(bytesOf(text)).has_value());

    // Paragraph marks and format changes cost memory even without text.
    std::string marks = "{\\rtf1 ";
    for (std::size_t i = 0; i * sizeof(formats::Paragraph) <= formats::kMaxDocumentBytes; ++i)
        marks += "\\par ";
    EXPECT_FALSE(readRtf(bytesOf(marks + "}")).has_value());

    std::string toggles = "{\\rtf1 ";
    for (std::size_t i = 0; i * sizeof(formats::TextRun) <= formats::kMaxDocumentBytes; ++i)
        toggles += "\\b a\\b0 a";
    EXPECT_FALSE(readRtf(bytesOf(toggles + "}")).has_value());

    // So do the entries of the font table, named or bare; the same entry
    // given again costs nothing more.
    auto fontTable = [](std::size_t entries, bool distinct) {
        std::string table = "{\\rtf1{\\fonttbl";
        for (std::size_t i = 0; i < entries; ++i)
            table += "\\f" + std::to_string(distinct ? i : 1) + ";";
        return table + "}x}";
    };
    const std::size_t pastTheLimit = formats::kMaxDocumentBytes / 100;
    EXPECT_FALSE(readRtf(bytesOf(fontTable(pastTheLimit, true))).has_value());
    const auto repeated = readRtf(bytesOf(fontTable(pastTheLimit, false)));
    ASSERT_TRUE(repeated.has_value());
    EXPECT_EQ(repeated->plainText(), "x");
    EXPECT_TRUE(readRtf(bytesOf(fontTable(20000, true))).has_value());

    // Changes of format are bounded by count: each is work for the box.
    auto flood = [](std::size_t runs) {
        std::string text = "{\\rtf1 ";
        for (std::size_t i = 0; i < runs / 2; ++i)
            text += "\\b a\\b0 b";
        return text + "}";
    };
    const auto atLimit = readRtf(bytesOf(flood(formats::kMaxRtfRuns)));
    ASSERT_TRUE(atLimit.has_value());
    EXPECT_EQ(atLimit->paragraphs.front().runs.size(), formats::kMaxRtfRuns);
    EXPECT_FALSE(readRtf(bytesOf(flood(formats::kMaxRtfRuns + 2))).has_value());
}

// Paragraphs in the format of the paragraph before are no change of format
// and share the box's blocks; those the box must show as blocks of their
// own are bounded by count.
TEST(RtfReader, ParagraphsOfTheirOwnBlocksAreBounded)
{
    const auto paragraphs = [](const char *format, std::size_t count) {
        std::string text = "{\\rtf1\\ansi ";
        for (std::size_t i = 0; i < count; ++i)
            text += format + std::string("p\\par ");
        return text + "}";
    };
    const std::size_t past = formats::kMaxRtfBlocks + 1;
    const auto plain = readRtf(bytesOf(paragraphs("", past)));
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->paragraphs.size(), past);
    EXPECT_TRUE(readRtf(bytesOf(paragraphs("\\pard", past))).has_value());
    // Each of these a block of its own: space after, a first-line indent,
    // indents that change, a format that changes (within the run bound).
    EXPECT_FALSE(readRtf(bytesOf("{\\rtf1\\sa120 " + paragraphs("", past).substr(7))).has_value());
    EXPECT_FALSE(readRtf(bytesOf(paragraphs("\\pard\\fi200 ", past))).has_value());
    std::string indents = "{\\rtf1 ";
    for (std::size_t i = 0; i < past; ++i)
        indents += (i % 2 ? "\\pard\\li200 p\\par " : "\\pard p\\par ");
    EXPECT_FALSE(readRtf(bytesOf(indents + "}")).has_value());
    std::string formats = "{\\rtf1 ";
    for (std::size_t i = 0; i < formats::kMaxRtfRuns / 4; ++i)
        formats += "{\\b p\\par }p\\par ";
    EXPECT_TRUE(readRtf(bytesOf(formats + "}")).has_value());
    EXPECT_FALSE(readRtf(bytesOf(formats + formats.substr(7) + formats.substr(7) + "}")).has_value());
}

} // namespace
