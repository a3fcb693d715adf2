// The town window on the demo data set: every town's page, stepping
// through its photos, and each failure a user can meet on the way.

#include "catalogue/catalogue.h"
#include "rtl/text.h"
#include "tests/support/test_util.h"
#include "tests/ui/brochure_fixture.h"
#include "toolkit/application.h"
#include "toolkit/boundary.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/list_box.h"
#include "toolkit/panel.h"
#include "toolkit/rich_edit.h"
#include "toolkit/speed_button.h"
#include "tools/imagewrite/image_writer.h"
#include "ui/main.h"
#include "ui/map.h"
#include "ui/pics.h"

#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

// Captions hold CP1251 bytes; converting them to UTF-8 lets them compare with the literals in this
// file.
std::string shown(const TLabel *label)
{
    return cp1251ToUtf8(label->Caption());
}

// What one town's page must show. `tag` is the number handed to Form2->open, and `photos` is both
// the end of the stepping range and the total in the counter.
struct Town {
    int tag;
    const char *heading;
    const char *genitive;
    int photos;
};

// Texts are compared exactly, so the space after the hyphen in "Переславля- Залесского" and "Гусь-
// Хрустального" is part of the expected caption.
const Town kTowns[] = {
    { 1, "ЯРОСЛАВЛЬ", "Ярославля", 3 },
    { 2, "УГЛИЧ", "Углича", 10 },
    { 3, "РОСТОВ", "Ростова", 5 },
    { 4, "ПЕРЕСЛАВЛЬ-ЗАЛЕССКИЙ", "Переславля- Залесского", 5 },
    { 5, "КОСТРОМА", "Костромы", 3 },
    { 6, "АЛЕКСАНДРОВ", "Александрова", 2 },
    { 7, "КАЛЯЗИН", "Калязина", 3 },
    { 8, "СУЗДАЛЬ", "Суздаля", 8 },
    { 9, "ВЛАДИМИР", "Владимира", 7 },
    { 10, "ГУСЬ-ХРУСТАЛЬНЫЙ", "Гусь- Хрустального", 1 },
    { 11, "ЮРЬЕВ ПОЛЬСКИЙ", "Юрьев Польского", 2 },
    { 12, "СЕРГИЕВ ПОСАД", "Сергиева Посада", 1 },
    { 13, "РЫБИНСК", "Рыбинска", 10 },
};

// Looks the expected photo caption up in the window's own list. `first` is the open town's
// Form2->Tag and `k` counts its photos from 1, so the result is only meaningful for the town
// `first` was read from.
std::string caption(int first, int k)
{
    return cp1251ToUtf8(Form2->ListBox14->Items()[static_cast<int>(catalogue::photoCaptionItem(first, k))]);
}

// Builds the counter text: counter(2, 10) gives "2 из 10".
std::string counter(int k, int n)
{
    return std::to_string(k) + " из " + std::to_string(n);
}

class TownWindowTest : public testing::Test {
protected:
    void SetUp() override { brochure::createWindows(); }

    // Opens town `tag` as a marker press does (inside the event loop's
    // failure boundary) and runs `whileUp` on it.
    bool openTown(int tag, const std::function<void()> &whileUp)
    {
        // The guard sits inside withTownWindow, so a failure in open() ends in an error box
        // instead of unwinding through the test. The result tells whether the window came up; when
        // opening fails it is false.
        return brochure::withTownWindow([&] { vcl::guarded([&] { Form2->open(tag); }); }, whileUp);
    }

    // As a member it is constructed before SetUp() runs, so the demo files are in place before the
    // windows are created, and each test starts with its own folder.
    brochure::DemoFolder data;
};

// Walks every town forward and back through the buttons. A town with 3 photos passes through
// counters 1, 2, 3, 2, 1.
TEST_F(TownWindowTest, EveryTownShowsItsPageAndStepsToTheEndAndBack)
{
    for (const Town &town : kTowns) {
        SCOPED_TRACE(town.heading);
        const bool opened = openTown(town.tag, [&] {
            // Read once after opening: stepping moves the photo number, while this base for
            // caption lookups is used unchanged for the whole town.
            const int first = Form2->Tag;
            EXPECT_EQ(shown(Form2->Label1), town.heading);
            EXPECT_EQ(shown(Form2->Label4), town.genitive);
            EXPECT_EQ(shown(Form2->Label3), "ГЕРБ");
            EXPECT_EQ(shown(Form2->Label5), counter(1, town.photos));
            EXPECT_EQ(shown(Form2->Label2), caption(first, 1));
            EXPECT_FALSE(Form2->RichEdit1->Lines().Text().empty());
            EXPECT_GT(Form2->Image2->Picture().Width(), 0);
            EXPECT_GT(Form2->Image1->Picture().Width(), 0);
            // The first photo has nothing before it. With a single photo, as in towns 10 and 12,
            // both buttons are off and neither loop below runs.
            EXPECT_FALSE(Form2->BitBtn1->Enabled());
            EXPECT_EQ(Form2->BitBtn2->Enabled(), town.photos > 1);

            for (int k = 2; k <= town.photos; ++k) {
                brochure::click(Form2->BitBtn2);
                EXPECT_EQ(shown(Form2->Label5), counter(k, town.photos));
                EXPECT_EQ(shown(Form2->Label2), caption(first, k));
                EXPECT_TRUE(Form2->BitBtn1->Enabled());
                // Next goes off exactly on arrival at the last photo: with 3 photos it is on at k
                // = 2 and off at k = 3.
                EXPECT_EQ(Form2->BitBtn2->Enabled(), k < town.photos);
            }
            // Starts one before the last photo, where the forward loop stopped. Back must stay on
            // until photo 1 is reached, and Next must come on again with the first step back.
            for (int k = town.photos - 1; k >= 1; --k) {
                brochure::click(Form2->BitBtn1);
                EXPECT_EQ(shown(Form2->Label5), counter(k, town.photos));
                EXPECT_EQ(Form2->BitBtn1->Enabled(), k > 1);
                EXPECT_TRUE(Form2->BitBtn2->Enabled());
            }
        });
        // The expectations above run only if the window appears; without this check a town that
        // never opened would pass unnoticed.
        EXPECT_TRUE(opened);
    }
}

TEST_F(TownWindowTest, FirstPageOfYaroslavl)
{
    openTown(1, [] {
        // Image1->Tag is the number of the current photo; the failed-step tests below watch it
        // move to 2 and 3.
        EXPECT_EQ(Form2->Image1->Tag, 1);
        EXPECT_EQ(Form2->Image2->Tag, 3);
        EXPECT_EQ(Form2->Tag, 0);
        EXPECT_EQ(shown(Form2->Label2), "Спасо-Преображенский монастырь");
        EXPECT_EQ(shown(Form2->Label5), "1 из 3");
    });
}

TEST_F(TownWindowTest, ClosingKeepsTheContentsAndTheNextTownReplacesThemAll)
{
    // Leaves town 2 on its second photo, so that the counter's return to 1 for the next town is a
    // visible change.
    openTown(2, [] { brochure::click(Form2->BitBtn2); });
    EXPECT_EQ(shown(Form2->Label5), "2 из 10") << "closing keeps the page";
    const std::string firstText = Form2->RichEdit1->Lines().Text();
    const auto firstArms = Form2->Image2->Picture().Graphic();
    const auto firstPhoto = Form2->Image1->Picture().Graphic();
    // Each part is compared with what Углич left behind, so a part that open() forgot to refill
    // would show up as unchanged.
    openTown(5, [&] {
        EXPECT_EQ(shown(Form2->Label1), "КОСТРОМА");
        EXPECT_EQ(shown(Form2->Label4), "Костромы");
        EXPECT_EQ(shown(Form2->Label5), "1 из 3");
        EXPECT_NE(Form2->RichEdit1->Lines().Text(), firstText);
        EXPECT_NE(Form2->Image2->Picture().Graphic(), firstArms);
        EXPECT_NE(Form2->Image1->Picture().Graphic(), firstPhoto);
        EXPECT_EQ(shown(Form2->Label2), "Церковь Воскресения на Дебре, 1652 г.");
    });
}

TEST_F(TownWindowTest, MapFromTheTownWindowReturnsToIt)
{
    // The flags are set inside the callbacks and checked outside, so a window that never opens
    // fails the test instead of skipping its checks.
    bool mapWasModal = false;
    bool townActiveAgain = false;
    openTown(3, [&] {
        // Closed by the title bar's close box.
        mapWasModal = brochure::whileModal(
            Form3, [] { brochure::click(Form2->SpeedButton2); }, [] {}, [] { Form3->close(); });
        // Visibility alone is not enough: once the map has closed, the town window must again be
        // the modal window that takes input.
        townActiveAgain = Form2->isVisible() && QApplication::activeModalWidget() == Form2;
        EXPECT_EQ(shown(Form2->Label1), "РОСТОВ");
    });
    EXPECT_TRUE(mapWasModal);
    EXPECT_TRUE(townActiveAgain);
}

TEST_F(TownWindowTest, MinimisingTheModalWindowTakesTheProgramAlongAndBack)
{
    bool allWent = false;
    bool allBack = false;
    openTown(1, [&] {
        // As the window system does it: on the native window, the widget
        // hearing of it afterwards.
        Form2->windowHandle()->setWindowStates(Qt::WindowMinimized); // the window manager's minimise box
        allWent = testutil::waitUntil([] { return Form1->isMinimized() && Form2->isMinimized(); });
        // Only the main window is restored here; the town window has to follow by itself, which
        // the next wait checks.
        Form1->windowHandle()->setWindowStates(Qt::WindowNoState); // the taskbar button
        allBack = testutil::waitUntil([] { return !Form1->isMinimized() && !Form2->isMinimized(); });
        EXPECT_EQ(QApplication::activeModalWidget(), Form2);
        EXPECT_EQ(shown(Form2->Label1), "ЯРОСЛАВЛЬ");
        Form2->showNormal(); // so that "ЗАКРЫТЬ" can close it whatever happened
    });
    EXPECT_TRUE(allWent);
    EXPECT_TRUE(allBack);
    EXPECT_FALSE(Form1->isMinimized());
}

// Each failure while opening: the box's text, the steps done before it.
TEST_F(TownWindowTest, FailuresWhileOpeningStopAtTheirStep)
{
    // 54 bytes are the 14-byte file header and the 40-byte info header, with no pixels behind
    // them. Width is stored at offset 18 and height at 22, low byte first, so 40 42 0F 00 reads as
    // 0x000F4240 = 1,000,000.
    std::vector<std::uint8_t> bmp = data.read("yaroslavl_gerb.bmp");
    std::vector<std::uint8_t> hugeBmp(bmp.begin(), bmp.begin() + 54);
    hugeBmp[18] = 0x40, hugeBmp[19] = 0x42, hugeBmp[20] = 0x0F, hugeBmp[21] = 0; // 1,000,000 wide
    hugeBmp[22] = 0x40, hugeBmp[23] = 0x42, hugeBmp[24] = 0x0F, hugeBmp[25] = 0; // 1,000,000 high
    std::vector<std::uint8_t> bad = bmp;
    bad[0] = 'X';
    // Both headers survive in the first 500 bytes, so reading starts normally and then runs out of
    // data.
    const std::vector<std::uint8_t> cut(bmp.begin(), bmp.begin() + 500);

    // The two flags record how far opening got. The rows show the order arms, description, photo:
    // a missing photo leaves both replaced, a missing description only the arms, and missing arms
    // neither.
    struct Row {
        const char *what;
        std::function<void(const brochure::DemoFolder &)> spoil;
        const char *text;
        bool armsReplaced;
        bool descriptionReplaced;
    };
    // The last row passes an explicit length of 13 because a plain C string would end at the
    // embedded NUL and lose everything after "text".
    const Row rows[] = {
        { "missing description", [&](const brochure::DemoFolder &d) { d.remove("yar.txt"); },
            "Cannot open file yar.txt.", true, false },
        { "missing arms", [&](const brochure::DemoFolder &d) { d.remove("yaroslavl_gerb.bmp"); },
            "Cannot open file yaroslavl_gerb.bmp.", false, false },
        { "missing first photo", [&](const brochure::DemoFolder &d) { d.remove("spaso_preobrazh.jpg"); },
            "Cannot open file spaso_preobrazh.jpg.", true, true },
        { "bitmap with a wrong signature", [&](const brochure::DemoFolder &d) { d.replace("yaroslavl_gerb.bmp", bad); },
            "Bitmap image is not valid.", false, false },
        { "truncated bitmap", [&](const brochure::DemoFolder &d) { d.replace("yaroslavl_gerb.bmp", cut); },
            "Stream read error.", false, false },
        { "bitmap declaring a huge picture",
            [&](const brochure::DemoFolder &d) { d.replace("yaroslavl_gerb.bmp", hugeBmp); },
            "System Error.  Code: 12.\nCannot allocate memory.", false, false },
        { "photo that is no JPEG",
            [&](const brochure::DemoFolder &d) { d.replace("spaso_preobrazh.jpg", std::string("GIF89a....")); },
            "JPEG error #52.", true, true },
        { "empty photo", [&](const brochure::DemoFolder &d) { d.replace("spaso_preobrazh.jpg", std::string()); },
            "JPEG error #41.", true, true },
        { "description neither reader takes",
            [&](const brochure::DemoFolder &d) { d.replace("yar.txt", std::string("text\0with NUL", 13)); },
            "Failed to Load Stream.", true, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A new folder for each row keeps one row's spoiled file from affecting the next.
        brochure::DemoFolder fresh;
        // Start from another town's page, so what the failure leaves is visible.
        openTown(5, [] {});
        const auto armsBefore = Form2->Image2->Picture().Graphic();
        const std::string textBefore = Form2->RichEdit1->Lines().Text();
        // Spoiling comes after the other town has opened and the two "before" values are taken, so
        // the failure falls in the opening under test.
        row.spoil(fresh);
        // Has to exist before the town is opened: the error box runs its own event loop, and
        // opening does not return until the box is closed.
        testutil::BoxCloser closer;
        const bool opened = openTown(1, [] {});
        EXPECT_FALSE(opened);
        // Stops the test here, since reading boxes[0] below needs an entry. Exactly one box also
        // means a failure is not reported twice.
        ASSERT_EQ(closer.boxes.size(), 1u);
        EXPECT_EQ(closer.boxes[0].text.toStdString(), row.text);
        // Compares "did it change" with the row's flag, so both an arms picture wrongly replaced
        // and one wrongly kept fail.
        EXPECT_EQ(Form2->Image2->Picture().Graphic() != armsBefore, row.armsReplaced);
        EXPECT_EQ(Form2->RichEdit1->Lines().Text() != textBefore, row.descriptionReplaced);
        // The town's name in Label4 is already the new one once the arms have been replaced, even
        // if a later step fails.
        if (row.armsReplaced) {
            EXPECT_EQ(shown(Form2->Label4), "Ярославля");
        }
    }
}

TEST_F(TownWindowTest, RichTextThatIsNotFallsBackToPlainText)
{
    // Unbalanced beyond any sane depth: the rich-text read gives up and the
    // bytes show as plain text.
    const std::string broken = "{\\rtf1 " + std::string(5000, '{') + "Ярославль";
    // Description files are stored in CP1251, so the text is converted before it is written.
    data.replace("yar.txt", utf8ToCp1251(broken));
    openTown(1, [] {
        const std::string text = Form2->RichEdit1->Lines().Text();
        // A visible control word shows that the bytes were taken literally. The Cyrillic word
        // behind the 5000 braces shows that the text was neither cut off nor decoded wrongly.
        EXPECT_EQ(text.substr(0, 6), "{\\rtf1");
        EXPECT_NE(text.find("Ярославль"), std::string::npos);
    });
}

TEST_F(TownWindowTest, PhotoThatBreaksOnlyWhenDrawnIsReportedWhileTheWindowIsUp)
{
    // The header reads, the pixels do not: the component's quantisation
    // table is never defined.
    std::vector<std::uint8_t> photo = data.read("spaso_preobrazh.jpg");
    // Searches for the frame header, marker FF C0 (baseline) or FF C2 (progressive), starting
    // after the two-byte start-of-image marker. The bound keeps the first component's table byte,
    // at i + 12, inside the file.
    for (std::size_t i = 2; i + 12 < photo.size(); ++i) {
        if (photo[i] == 0xFF && (photo[i + 1] == 0xC0 || photo[i + 1] == 0xC2)) {
            // Byte i + 9 holds the component count, followed by three bytes per component:
            // identifier, sampling, table number. The third is set to 3, so with three components
            // the bytes at i + 12, i + 15 and i + 18 change.
            for (std::size_t c = 0; c < photo[i + 9]; ++c)
                photo[i + 10 + c * 3 + 2] = 3;
            break;
        }
    }
    data.replace("spaso_preobrazh.jpg", photo);
    testutil::BoxCloser closer;
    bool reportedWhileUp = false;
    const bool opened = openTown(1, [&] {
        // Decoding happens at painting, after open() has returned, so the box has to be waited for
        // while the window is up.
        reportedWhileUp = testutil::waitUntil([&] { return !closer.boxes.empty(); }, 3000);
        const QImage area = testutil::grab(Form2->Panel6);
        EXPECT_EQ(area.pixel(100, 100), QColor(0, 0, 128).rgb()) << "the photo area stays blank";
    });
    // Unlike the failures during opening, this one leaves the town window open.
    EXPECT_TRUE(opened);
    EXPECT_TRUE(reportedWhileUp);
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_TRUE(closer.boxes[0].text.startsWith(QStringLiteral("JPEG error #")));
}

TEST_F(TownWindowTest, FailedStepKeepsCaptionCounterAndPhotoWithKMoved)
{
    data.remove("N_Rub_Gor.jpg"); // Yaroslavl's second photo
    testutil::BoxCloser closer;
    openTown(1, [&] {
        // Taken before the step, to show afterwards that the failed load left the displayed photo
        // in place.
        const auto photo = Form2->Image1->Picture().Graphic();
        brochure::click(Form2->BitBtn2);
        // Inside a lambda a failed ASSERT leaves only the lambda, so the window is still closed in
        // the usual way.
        ASSERT_TRUE(testutil::waitUntil([&] { return !closer.boxes.empty(); }));
        EXPECT_EQ(closer.boxes[0].text.toStdString(), "Cannot open file N_Rub_Gor.jpg.");
        // The number has moved to 2 while counter, caption and picture still describe photo 1. The
        // buttons follow the number: 2 of 3 leaves both on.
        EXPECT_EQ(Form2->Image1->Tag, 2);
        EXPECT_EQ(shown(Form2->Label5), "1 из 3");
        EXPECT_EQ(shown(Form2->Label2), "Спасо-Преображенский монастырь");
        EXPECT_EQ(Form2->Image1->Picture().Graphic(), photo);
        EXPECT_TRUE(Form2->BitBtn1->Enabled());
        EXPECT_TRUE(Form2->BitBtn2->Enabled());
        // Next continues from the moved number, so the counter jumps from "1 из 3" to "3 из 3" and
        // the missing photo does not block the way.
        brochure::click(Form2->BitBtn2); // on to the third, which loads
        EXPECT_EQ(shown(Form2->Label5), "3 из 3");
        EXPECT_FALSE(Form2->BitBtn2->Enabled());
    });
}

TEST_F(TownWindowTest, FailedLoadAtTheEndOfTheRangeStillSwitchesNextOff)
{
    data.remove("zlatoust.jpg"); // Yaroslavl's last photo
    testutil::BoxCloser closer;
    openTown(1, [&] {
        // The first click loads photo 2; the second moves to photo 3, whose file is missing.
        brochure::click(Form2->BitBtn2);
        brochure::click(Form2->BitBtn2);
        ASSERT_TRUE(testutil::waitUntil([&] { return !closer.boxes.empty(); }));
        EXPECT_EQ(Form2->Image1->Tag, 3);
        EXPECT_FALSE(Form2->BitBtn2->Enabled()) << "no step past the town's last photo";
        // One more click on the disabled button must change nothing; settling gives a wrongly
        // raised second box time to appear before the count is checked.
        brochure::click(Form2->BitBtn2);
        testutil::settle();
        EXPECT_EQ(Form2->Image1->Tag, 3);
        EXPECT_EQ(closer.boxes.size(), 1u);
        // The counter stays at the last photo that loaded, although the number is already 3.
        EXPECT_EQ(shown(Form2->Label5), "2 из 3");
    });
}

TEST_F(TownWindowTest, OnlyTheDescriptionTakesTheKeyboard)
{
    openTown(4, [] {
        // Looks at the visible widgets that accept focus in any way. Children of the rich edit
        // count as part of it, since a scrolling text control can have inner widgets of its own.
        for (QWidget *w : Form2->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus)
                continue;
            EXPECT_TRUE(w == Form2->RichEdit1 || Form2->RichEdit1->isAncestorOf(w)) << w->objectName().toStdString();
        }
    });
}

} // namespace
