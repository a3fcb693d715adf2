#include "catalogue/catalogue.h"
#include "rtl/exceptions.h"
#include "rtl/string_list.h"
#include "rtl/text.h"

#include <gtest/gtest.h>

using catalogue::TownRecord;

namespace {

// The literals in this file are UTF-8, so catalogue text has to pass through here before it can
// match them.
std::string utf8(const std::string &cp1251)
{
    return vcl::cp1251ToUtf8(cp1251);
}

// Built on first use and then shared by the tests as a constant, so no test can alter what another
// one sees.
const vcl::TStringList &towns()
{
    static const vcl::TStringList list(catalogue::townCatalogueItems());
    return list;
}

const vcl::TStringList &photos()
{
    static const vcl::TStringList list(catalogue::photoCatalogueItems());
    return list;
}

// The count and first item are text, as the record stores them; lastK is the same count as a
// number and picks the town's last photo.
struct TownCase {
    int tag;
    const char *description, *arms, *genitive, *nominative, *count, *first;
    int lastK;
    const char *lastPhoto, *lastCaption;
};

// GoogleTest finds this by argument lookup and prints the tag instead of the raw bytes of the
// struct.
void PrintTo(const TownCase &c, std::ostream *os)
{
    *os << "tag " << c.tag;
}

class TownLookup : public testing::TestWithParam<TownCase> { };

TEST_P(TownLookup, RecordAndPhotoRange)
{
    const TownCase &c = GetParam();
    const TownRecord r = catalogue::townRecord(towns(), c.tag);
    EXPECT_EQ(r.descriptionFile, c.description);
    EXPECT_EQ(r.armsFile, c.arms);
    EXPECT_EQ(utf8(r.genitiveName), c.genitive);
    EXPECT_EQ(utf8(r.nominativeName), c.nominative);
    EXPECT_EQ(r.photoCount, c.count);
    EXPECT_EQ(r.firstItem, c.first);

    const int first = catalogue::firstPhotoItem(r);
    EXPECT_EQ(catalogue::photoCount(r), c.lastK);
    EXPECT_EQ(catalogue::photoFileItem(first, 1), first);
    EXPECT_EQ(catalogue::photoCaptionItem(first, 1), first + 1);
    EXPECT_EQ(catalogue::listItem(photos(), catalogue::photoFileItem(first, c.lastK)), c.lastPhoto);
    EXPECT_EQ(utf8(catalogue::listItem(photos(), catalogue::photoCaptionItem(first, c.lastK))), c.lastCaption);

    // The built-in lookups the tools use find the same.
    EXPECT_EQ(utf8(catalogue::builtInTown(c.tag).nominativeName), c.nominative);
    const std::vector<catalogue::TownPhoto> shown = catalogue::builtInPhotos(c.tag);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.lastK));
    EXPECT_EQ(shown.front().fileName, catalogue::listItem(photos(), first));
    EXPECT_EQ(shown.back().fileName, c.lastPhoto);
    EXPECT_EQ(utf8(shown.back().caption), c.lastCaption);
    EXPECT_EQ(shown.back().k, c.lastK);
    EXPECT_EQ(shown.front().count, c.lastK);
}

INSTANTIATE_TEST_SUITE_P(Towns, TownLookup,
    testing::Values(TownCase { 1, "yar.txt", "yaroslavl_gerb.bmp", "Ярославля", "Ярославль", "3", "0", 3,
                        "zlatoust.jpg", "Церквь Иоанна Златоуста в Коровниках" },
        TownCase { 4, "pyar.txt", "peresl_gerb.bmp", "Переславля- Залесского", "Переславль-Залесский", "5", "36", 5,
            "Sorokosvjat.jpg", "Сорокосвятская церковь в устье реки Трубеж" },
        TownCase { 10, "gus.txt", "gus_gerb.bmp", "Гусь- Хрустального", "Гусь-Хрустальный", "1", "92", 1,
            "GUS_Xram_1.jpg", "Георгиевский собор" },
        TownCase { 12, "sp.txt", "SergievPosad.bmp", "Сергиева Посада", "Сергиев Посад", "1", "98", 1, "commview.jpg",
            "Троице-Сергиева Лавра" },
        TownCase { 13, "ryb.txt", "rybinsk_gerb.bmp", "Рыбинска", "Рыбинск", "10", "100", 10, "blagoveshenskaya.jpg",
            "Благовещенская церковь села Никольского на Плясне" }),
    [](const testing::TestParamInfo<TownCase> &info) { return "Tag" + std::to_string(info.param.tag); });

TEST(TownLookup, TagOutsideTheCatalogueFailsWithTheListIndex)
{
    // The reported index is 6 * (tag - 1): tag 0 gives -6 and tag 14 gives 78, one past the last
    // item. The large negative tag gives -2400000006, which does not fit in 32 bits, so the index
    // must be computed in a wider type.
    for (auto [tag, text] : { std::pair { 0, "List index out of bounds (-6)" }, { 14, "List index out of bounds (78)" },
             { -400000000, "List index out of bounds (-2400000006)" } }) {
        SCOPED_TRACE(tag);
        try {
            catalogue::townRecord(towns(), tag);
            ADD_FAILURE() << "no failure";
        } catch (const vcl::EStringListError &e) {
            EXPECT_EQ(e.Message(), text);
        }
    }
}

TEST(TownLookup, NumbersAreConvertedOnlyWhenUsed)
{
    TownRecord r;
    r.photoCount = "ten";
    // A leading zero must not switch to octal, where 8 is no digit. The bad count beside it does
    // no harm until photoCount reads it.
    r.firstItem = "08";
    EXPECT_EQ(catalogue::firstPhotoItem(r), 8);
    EXPECT_THROW(catalogue::photoCount(r), vcl::EConvertError);
}

// The slideshow trusts these: a town's photos follow the previous town's,
// and only the two towns known by tag have a single photo.
TEST(BuiltInData, PhotoRangesTileThePhotoCatalogue)
{
    ASSERT_EQ(towns().Count(), 78);
    ASSERT_EQ(photos().Count(), 120);
    int expectedFirst = 0;
    std::vector<int> singlePhoto;
    ASSERT_EQ(towns().Count(), 6 * catalogue::kTownCount);
    std::size_t builtIn = 0;
    for (int tag = 1; tag <= catalogue::kTownCount; ++tag) {
        SCOPED_TRACE(tag);
        builtIn += catalogue::builtInPhotos(tag).size();
        const TownRecord r = catalogue::townRecord(towns(), tag);
        const int first = catalogue::firstPhotoItem(r);
        const int n = catalogue::photoCount(r);
        EXPECT_EQ(first, expectedFirst);
        EXPECT_EQ(first % 2, 0);
        EXPECT_GE(n, 1);
        if (n == 1)
            singlePhoto.push_back(tag);
        for (int k = 1; k <= n; ++k) {
            const std::string &file = catalogue::listItem(photos(), catalogue::photoFileItem(first, k));
            EXPECT_TRUE(file.ends_with(".jpg")) << file;
        }
        expectedFirst = first + 2 * n;
    }
    EXPECT_EQ(expectedFirst, 120);
    EXPECT_EQ(builtIn, 60u);
    EXPECT_THROW(catalogue::builtInTown(catalogue::kTownCount + 1), vcl::EStringListError);
    EXPECT_EQ(singlePhoto, (std::vector<int> { 10, 12 }));

    // Every string came through the code page whole: nothing was replaced.
    for (const auto *list : { &towns(), &photos() })
        for (const std::string &item : list->items())
            EXPECT_EQ(item.find('?'), std::string::npos) << utf8(item);
}

TEST(BuiltInData, CaptionsKeepQuotesAndTrailingSpaces)
{
    // Odd indexes are captions: item 15 belongs to the file name at item 14.
    EXPECT_EQ(utf8(photos()[15]), "Церковь Михаила-Архангела \"в бору\"");
    EXPECT_EQ(utf8(photos()[19]), "Церковь царевича Димитрия \"на крови\" ");
    EXPECT_EQ(utf8(photos()[39]), "Горицкий Успенский монастырь ");
    EXPECT_EQ(utf8(photos()[43]), "Троицкий Данилов монастырь ");
    EXPECT_EQ(utf8(photos()[55]), "Первая провинциальная печатня ");
    EXPECT_EQ(utf8(photos()[11]), "Церковь Богоматери Фёдоровской");
    EXPECT_EQ(photos()[26], "Kreml_oz.jpg");
    // Code page 1251 bytes, not UTF-8: "Я" is one byte.
    EXPECT_EQ(towns()[3], "\xdf\xf0\xee\xf1\xeb\xe0\xe2\xeb\xfc");
}

TEST(TownLookup, DisplayNameIsTheNominativeInCapitals)
{
    // The capitals must keep each name's own punctuation: tag 4 has a hyphen, tag 11 a space.
    const std::pair<int, const char *> cases[] = {
        { 1, "ЯРОСЛАВЛЬ" },
        { 4, "ПЕРЕСЛАВЛЬ-ЗАЛЕССКИЙ" },
        { 10, "ГУСЬ-ХРУСТАЛЬНЫЙ" },
        { 11, "ЮРЬЕВ ПОЛЬСКИЙ" },
        { 12, "СЕРГИЕВ ПОСАД" },
    };
    for (auto [tag, name] : cases)
        EXPECT_EQ(utf8(catalogue::townDisplayName(towns(), tag)), name) << tag;
    // A tag past the end fails with the same list error as the record lookup, not with an empty
    // name.
    EXPECT_THROW(catalogue::townDisplayName(towns(), 14), vcl::EStringListError);
}

} // namespace
