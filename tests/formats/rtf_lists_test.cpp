#include "formats/rtf/list_table.h"
#include "formats/rtf/rtf_reader.h"
#include "tests/formats/rich_text_test_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using formats::readRtf;
using rtftest::bytesOf;

namespace {

std::string markerOf(const formats::Paragraph &p)
{
    std::string text;
    for (const formats::TextRun &run : p.marker)
        text += run.text;
    return text;
}

std::vector<std::string> markers(const std::string &rtf)
{
    const auto doc = readRtf(bytesOf(rtf));
    EXPECT_TRUE(doc.has_value());
    std::vector<std::string> out;
    if (doc)
        for (const formats::Paragraph &p : doc->paragraphs)
            out.push_back(markerOf(p));
    return out;
}

// A list table of one list (id 7, override 1) whose levels are given.
std::string listTable(const std::string &levels)
{
    return R"({\*\listtable{\list\listtemplateid3 )" + levels
        + R"(\listid7}}{\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}})";
}

const std::string kDecimal = R"({\listlevel\levelnfc0\levelstartat1{\leveltext \'02\'00.;}{\levelnumbers\'01;}})";
const std::string kOutline
    = R"({\listlevel\levelnfc0\levelstartat1{\leveltext \'04\'00.\'01.;}{\levelnumbers\'01\'03;}})";

TEST(RtfLists, ItemsWithoutListTextAreNumberedFromTheListTable)
{
    const struct {
        const char *name;
        std::string levels, body;
        std::vector<std::string> markers;
    } cases[] = {
        { "decimal, counted on", kDecimal, R"(\ls1 a\par\ls1 b\par\pard c\par\ls1 d)", { "1.", "2.", "", "3." } },
        { "a level's numbers in its text, the level below starting again", kDecimal + kOutline,
            R"(\ls1 a\par\ls1\ilvl1 b\par\ls1\ilvl1 c\par\pard\ls1 d\par\ls1\ilvl1 e)",
            { "1.", "1.1.", "1.2.", "2.", "2.1." } },
        { "letters, Roman numbers and a first number",
            R"({\listlevel\levelnfc4\levelstartat27{\leveltext \'02\'00);}}{\listlevel\levelnfc1\levelstartat4{\leveltext \'01\'01;}})",
            R"(\ls1 a\par\ls1\ilvl1 b\par\ls1\ilvl1 c)", { "aa)", "IV", "V" } },
        { "a bullet and a level of text alone",
            R"({\listlevel\levelnfc23{\leveltext \'01\u8226 ?;}}{\listlevel\levelnfc255{\leveltext \'03\'01-x;}})",
            R"(\ls1 a\par\ls1\ilvl1 b)", { "\u2022", "-x" } },
        // Word writes its bullets as characters of a symbol font.
        { "a symbol font's bullets",
            R"({\listlevel\levelnfc23{\leveltext \'01\u-3913 ?;}}{\listlevel\levelnfc23{\leveltext \'01\u-3929 ?;}})",
            R"(\ls1 a\par\ls1\ilvl1 b)", { "\u2022", "\u25AA" } },
        { "a level past the ninth is the ninth", kDecimal, R"(\ls1\ilvl40 a)", { "" } },
        { "an override the table lacks", kDecimal, R"(\ls9 a)", { "" } },
        // An outline heading LibreOffice writes with an empty list text has
        // no number.
        { "an empty list text of its own", kDecimal, R"({\listtext\pard\plain \tab}\ls1 a)", { "" } },
        { "the document's own list text first", kDecimal, R"({\listtext 9)\tab}\ls1 a\par\ls1 b)", { "9)", "1." } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(markers("{\\rtf1" + listTable(c.levels) + c.body + "}"), c.markers);
    }
}

std::string compatDocument(const std::string &name)
{
    std::ifstream in(std::string(COMPAT_DOCUMENTS) + "/" + name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Without the list texts LibreOffice writes, its documents' bullets and
// numbers are made the same from their list tables.
TEST(RtfLists, LibreOfficeListsNumberAlikeWithoutTheirListText)
{
    for (const char *name : { "clean/lo-writer-odt.rtf", "clean/lo-writer-docx.rtf", "clean/lo-writer-html.rtf" }) {
        SCOPED_TRACE(name);
        const std::string rtf = compatDocument(name);
        ASSERT_FALSE(rtf.empty());
        // Each {\listtext ...} group (it holds no group of its own) dropped.
        std::string bare;
        for (std::size_t at = 0;;) {
            const std::size_t start = rtf.find("{\\listtext", at);
            const std::size_t end = start == std::string::npos ? start : rtf.find_first_of("{}", start + 1);
            if (end == std::string::npos || rtf[end] != '}') {
                bare += rtf.substr(at);
                break;
            }
            bare += rtf.substr(at, start - at);
            at = end + 1;
        }
        ASSERT_EQ(bare.find("\\listtext"), std::string::npos);
        const std::vector<std::string> written = markers(rtf), made = markers(bare);
        ASSERT_EQ(written.size(), made.size());
        std::size_t numbered = 0;
        for (std::size_t i = 0; i < written.size(); ++i) {
            SCOPED_TRACE(i);
            // The blank that ends \listtext's words is no part of the number,
            // and a bullet written in the symbol font's own code (the .docx's)
            // is made as Unicode's.
            std::string number = written[i].substr(std::min(written[i].find_first_not_of(' '), written[i].size()));
            if (number == "\uF0B7")
                number = "\u2022";
            numbered += !number.empty();
            EXPECT_EQ(made[i], number);
        }
        EXPECT_GE(numbered, 3u);
    }
}

TEST(RtfLists, HostileListTablesStayWithinTheirBounds)
{
    // More lists and overrides than a document may declare, levels past
    // the ninth and a level text longer than its bound: the reader keeps
    // to its bounds and the text stays.
    std::string rtf = R"({\rtf1{\*\listtable)";
    for (std::size_t i = 0; i < formats::rtf::kMaxLists + 50; ++i) {
        rtf += R"({\list)";
        for (int l = 0; l < 12; ++l)
            rtf += R"({\listlevel\levelnfc0{\leveltext \'ff)" + std::string(300, 'x') + R"(\'00;}})";
        rtf += "\\listid" + std::to_string(i) + "}";
    }
    rtf += R"(}{\*\listoverridetable)";
    for (std::size_t i = 0; i < formats::rtf::kMaxLists + 50; ++i)
        rtf += "{\\listoverride\\listid" + std::to_string(i) + "\\ls" + std::to_string(i + 1) + "}";
    rtf += R"(}\ls1 a\par\ls2000 b})";
    const auto doc = readRtf(bytesOf(rtf));
    ASSERT_TRUE(doc.has_value());
    ASSERT_EQ(doc->paragraphs.size(), 2u);
    EXPECT_EQ(markerOf(doc->paragraphs[0]), std::string(formats::rtf::kMaxLevelTextChars, 'x'));
    EXPECT_EQ(markerOf(doc->paragraphs[1]), "");
    EXPECT_EQ(doc->plainText(), std::string(formats::rtf::kMaxLevelTextChars, 'x') + "\ta\nb");
}

} // namespace
