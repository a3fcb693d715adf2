#include "catalogue/catalogue.h"
#include "catalogue/slideshow.h"
#include "rtl/exceptions.h"
#include "rtl/string_list.h"
#include "rtl/text.h"

#include <algorithm>
#include <gtest/gtest.h>

using catalogue::SlideshowState;

namespace {

std::string utf8(const std::string &cp1251)
{
    return vcl::cp1251ToUtf8(cp1251);
}

// GoogleTest builds a new fixture object for each test, so the slideshow state starts fresh and no
// failing loader is carried over.
class Slideshow : public testing::Test {
protected:
    const vcl::TStringList towns { catalogue::townCatalogueItems() };
    const vcl::TStringList photos { catalogue::photoCatalogueItems() };
    SlideshowState s;

    // Looks the record up anew on each call, so a test can switch towns by tag alone.
    void open(int tag) { catalogue::openSlideshow(s, tag, catalogue::townRecord(towns, tag), photos); }
    void next(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            catalogue::nextPhoto(s, photos);
    }
    void previous(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            catalogue::previousPhoto(s, photos);
    }
    // From now on every photo load fails as a missing file does.
    void failLoads()
    {
        // The hook throws in the middle of a command, which exposes the steps already taken and
        // those still to come.
        s.onLoad = [](const std::string &name) { throw vcl::EFOpenError::forFile(name); };
    }
    using Step = void (*)(catalogue::SlideshowTarget &, const vcl::TStringList &);
    // Takes the command as a pointer, so both directions share one check. It requires the failure
    // to happen, and its message shows which photo the command tried to load.
    void expectFailure(Step step, const std::string &fileName)
    {
        try {
            step(s, photos);
            ADD_FAILURE() << "no failure";
        } catch (const vcl::EFOpenError &e) { // the loader's own failure, not a copy sliced to its base
            EXPECT_EQ(e.Message(), "Cannot open file " + fileName);
        }
    }
};

// Expected state right after opening: n photos starting at item f, with next switched on only if
// there is a second photo.
struct OpenCase {
    int tag;
    const char *counter, *photo, *caption;
    int n, f;
    bool nextOn;
};

void PrintTo(const OpenCase &c, std::ostream *os)
{
    *os << "tag " << c.tag;
}

// Slideshow already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SlideshowOpen : public Slideshow, public testing::WithParamInterface<OpenCase> { };

TEST_P(SlideshowOpen, StartsOnTheFirstPhoto)
{
    const OpenCase &c = GetParam();
    s.previousOn = true; // left over from the town shown before
    open(c.tag);
    EXPECT_EQ(s.k, 1);
    EXPECT_EQ(s.n, c.n);
    EXPECT_EQ(s.f, c.f);
    EXPECT_EQ(utf8(s.counterText), c.counter);
    EXPECT_EQ(s.photoFile, c.photo);
    EXPECT_EQ(utf8(s.caption), c.caption);
    EXPECT_FALSE(s.previousOn);
    EXPECT_EQ(s.nextOn, c.nextOn);
}

INSTANTIATE_TEST_SUITE_P(Towns, SlideshowOpen,
    testing::Values(OpenCase { 1, "1 из 3", "spaso_preobrazh.jpg", "Спасо-Преображенский монастырь", 3, 0, true },
        OpenCase { 2, "1 из 10", "alex_mon.jpg", "Алексеевский монастырь", 10, 6, true },
        OpenCase { 10, "1 из 1", "GUS_Xram_1.jpg", "Георгиевский собор", 1, 92, false },
        OpenCase { 12, "1 из 1", "commview.jpg", "Троице-Сергиева Лавра", 1, 98, false },
        OpenCase { 13, "1 из 10", "sobor.jpg", "Спасо-Преображенский собор", 10, 100, true }),
    [](const testing::TestParamInfo<OpenCase> &info) { return "Tag" + std::to_string(info.param.tag); });

TEST_F(Slideshow, CounterShowsTheCountAsStored)
{
    catalogue::TownRecord r = catalogue::townRecord(towns, 1);
    // Differs from plain "3" as text but not as a number, which shows whether the counter uses the
    // stored string or the converted count.
    r.photoCount = "03";
    catalogue::openSlideshow(s, 1, r, photos);
    EXPECT_EQ(utf8(s.counterText), "1 из 03");
    EXPECT_EQ(s.n, 3);
    next();
    EXPECT_EQ(utf8(s.counterText), "2 из 3"); // the commands write plain decimal
}

TEST_F(Slideshow, OpenStopsAtAFailedFirstPhoto)
{
    // Town 1 is left on its second photo, so values kept from it differ from those a completed
    // opening of town 2 would set.
    open(1);
    next();
    failLoads();
    EXPECT_THROW(open(2), vcl::EFOpenError);
    // Counter and k were set before the load; the rest is the former town's.
    EXPECT_EQ(utf8(s.counterText), "1 из 10");
    EXPECT_EQ(s.k, 1);
    EXPECT_EQ(s.n, 3);
    EXPECT_EQ(s.f, 0);
    EXPECT_EQ(s.photoFile, "N_Rub_Gor.jpg");
    EXPECT_EQ(utf8(s.caption), "Церковь Николы Рубленый Город");
    // Still on from the step to photo 2: opening switches the buttons only after the load has
    // succeeded.
    EXPECT_TRUE(s.previousOn);
    // The request is recorded even though the load then failed.
    EXPECT_EQ(s.loadRequests.back(), "alex_mon.jpg");
}

TEST_F(Slideshow, WalksToTheEndAndBack)
{
    open(2);
    // Nine steps lead from photo 1 to photo 10, the file at item 6 + 2 * 9 = 24.
    next(9);
    EXPECT_EQ(s.k, 10);
    EXPECT_EQ(s.photoFile, "ondivnayagora.jpg"); // item 24
    EXPECT_EQ(utf8(s.caption), "Троицкая церковь на Дивной горе");
    EXPECT_EQ(utf8(s.counterText), "10 из 10");
    EXPECT_FALSE(s.nextOn);
    EXPECT_TRUE(s.previousOn);

    previous();
    EXPECT_EQ(s.k, 9);
    EXPECT_EQ(s.photoFile, "korsunskaya.jpg"); // item 22
    EXPECT_EQ(utf8(s.counterText), "9 из 10");
    EXPECT_TRUE(s.nextOn);
    EXPECT_TRUE(s.previousOn);

    // From photo 9 down to 2, the last position where previous must still be on.
    previous(7);
    EXPECT_EQ(s.k, 2);
    EXPECT_TRUE(s.previousOn);
    previous();
    EXPECT_EQ(s.k, 1);
    EXPECT_EQ(s.photoFile, "alex_mon.jpg");
    EXPECT_EQ(utf8(s.counterText), "1 из 10");
    EXPECT_FALSE(s.previousOn);
    EXPECT_TRUE(s.nextOn);

    // Every photo shown belonged to the town.
    for (const std::string &file : s.loadRequests) {
        const auto &items = photos.items();
        const auto at = std::find(items.begin(), items.end(), file) - items.begin();
        // Town 2 owns items 6 to 25, ten photos of two items. A name missing from the list gives
        // the end position, 120, and fails as well.
        EXPECT_TRUE(at >= 6 && at < 26) << file;
    }
}

TEST_F(Slideshow, FailedLoadMidRangeMovesOnlyKAndTheOtherCommand)
{
    open(2);
    failLoads();
    // k moves on to 2 while picture, caption and counter stay with photo 1.
    expectFailure(&catalogue::nextPhoto, "nik_ulem.jpg");
    EXPECT_EQ(s.k, 2);
    EXPECT_TRUE(s.previousOn); // switched on before the load
    EXPECT_TRUE(s.nextOn);
    EXPECT_EQ(s.photoFile, "alex_mon.jpg");
    EXPECT_EQ(utf8(s.caption), "Алексеевский монастырь");
    EXPECT_EQ(utf8(s.counterText), "1 из 10");

    // Clearing the hook lets loads succeed again; the next command goes on from k = 2, not from
    // the photo still on show.
    s.onLoad = nullptr;
    next(8); // k = 10
    failLoads();
    expectFailure(&catalogue::previousPhoto, "korsunskaya.jpg");
    EXPECT_EQ(s.k, 9);
    // Next was off at photo 10, so it must have been switched on before the load failed.
    EXPECT_TRUE(s.nextOn);
    EXPECT_TRUE(s.previousOn);
    EXPECT_EQ(s.photoFile, "ondivnayagora.jpg");
    EXPECT_EQ(utf8(s.counterText), "10 из 10");
}

// A load that fails on the last photo must not leave "next" on: a further
// press would step into the next town's photos, or past the catalogue.
TEST_F(Slideshow, FailedLoadAtTheEndStillSwitchesTheCommandOff)
{
    open(13);
    next(8); // k = 9
    failLoads();
    // The step from 9 to 10 asks for item 100 + 2 * 9 = 118, the last file in the catalogue.
    expectFailure(&catalogue::nextPhoto, "blagoveshenskaya.jpg");
    EXPECT_EQ(s.k, 10);
    EXPECT_EQ(s.k, s.n);
    EXPECT_FALSE(s.nextOn);
    EXPECT_TRUE(s.previousOn);
    EXPECT_EQ(utf8(s.counterText), "9 из 10");
    EXPECT_EQ(s.photoFile, "nevskiy_church.jpg");

    // The state is whole again: going back works as usual.
    s.onLoad = nullptr;
    // k goes from 10 back to 9, so this loads the photo that was on show all along, and counter
    // and k agree again.
    previous();
    EXPECT_EQ(s.k, 9);
    EXPECT_EQ(s.photoFile, "nevskiy_church.jpg");
    EXPECT_EQ(utf8(s.counterText), "9 из 10");
    EXPECT_TRUE(s.nextOn);
}

TEST_F(Slideshow, FailedLoadAtTheStartStillSwitchesTheCommandOff)
{
    open(1);
    next();
    failLoads();
    // The mirror case: k reaches 1 and previous goes off, although the second photo and its
    // counter stay on show.
    expectFailure(&catalogue::previousPhoto, "spaso_preobrazh.jpg");
    EXPECT_EQ(s.k, 1);
    EXPECT_FALSE(s.previousOn);
    EXPECT_TRUE(s.nextOn);
    EXPECT_EQ(s.photoFile, "N_Rub_Gor.jpg");
    EXPECT_EQ(utf8(s.counterText), "2 из 3");
}

TEST_F(Slideshow, StepPastTheCatalogueFailsWithTheItemIndex)
{
    // The commands check no range of their own; only the buttons' state
    // keeps them inside. Forced past the end, the list names the item.
    open(13);
    // Sets k alone, without walking there, so the picture on show is still the first.
    s.k = 10;
    try {
        next();
        ADD_FAILURE() << "no failure";
    } catch (const vcl::EStringListError &e) {
        // Photo 11 would be item 100 + 2 * 10 = 120, one past the last index of the 120-item list.
        EXPECT_EQ(e.Message(), "List index out of bounds (120)");
        // The text for the error box is the message itself, with nothing added.
        EXPECT_EQ(vcl::errorBoxText(e.Message()), e.Message());
    }
    // k was moved before the list lookup failed, and the picture was not touched.
    EXPECT_EQ(s.k, 11);
    EXPECT_EQ(s.photoFile, "sobor.jpg");
}

} // namespace
