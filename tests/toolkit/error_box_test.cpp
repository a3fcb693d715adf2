// Failures thrown inside real event handlers end in the standard error box
// and the event loop goes on.

#include "app/identity.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "tests/support/test_util.h"
#include "toolkit/application.h"
#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/image.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace vcl;

namespace {

class ErrorBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        Application->SetTitle(utf8ToCp1251(app::kTitleUtf8));
        form = std::make_unique<TForm>();
        form->SetClientSize(200, 100);
        target = new TImage(form.get());
        target->SetBounds(10, 10, 50, 50);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // A real pointer move over the control runs its handler.
    // (Off it first: a move to where the pointer already is is no move.)
    void moveOverTarget()
    {
        QTest::mouseMove(form.get(), QPoint(150, 80));
        QTest::mouseMove(target, QPoint(25, 25));
    }

    std::unique_ptr<TForm> form;
    // Created with the form as its parent, so the fixture never deletes it.
    TImage *target = nullptr;
};

TEST_F(ErrorBoxTest, FailureInHandlerShowsBoxWithTitleTextAndPeriod)
{
    int runs = 0;
    target->OnMouseMove = [&](TObject *) {
        ++runs;
        throw EFOpenError::forFile("yar.txt");
    };
    testutil::BoxCloser closer;
    moveOverTarget();
    ASSERT_TRUE(testutil::waitUntil([&] { return !closer.boxes.empty(); }));
    const testutil::Box &box = closer.boxes.front();
    EXPECT_EQ(box.title.toStdString(), app::kTitleUtf8);
    EXPECT_EQ(box.text.toStdString(), "Cannot open file yar.txt.");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // The loop goes on: the next event is handled as before.
    target->OnMouseMove = [&](TObject *) { ++runs; };
    QTest::mouseMove(target, QPoint(30, 30));
    EXPECT_TRUE(testutil::waitUntil([&] { return runs == 2; }));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ErrorBoxTest, TextsAsTheBoxShowsThem)
{
    struct Row {
        std::function<void()> fail;
        const char *shown;
    };
    // The box ends a message with a period unless it closes with a bracket: "JPEG error #52" gains
    // one, "(120)" does not. The message's CR LF arrives as a bare line feed, and a plain
    // bad_alloc reads the same as the toolkit's own out-of-memory error.
    const Row rows[] = {
        { [] { throw EStringListError::indexOutOfBounds(120); }, "List index out of bounds (120)" },
        { [] { throw EJPEG(52); }, "JPEG error #52." },
        { [] { throw EOSError::outOfMemory(); }, "System Error.  Code: 12.\nCannot allocate memory." },
        { [] { throw EInvalidGraphic::unknownExtension("txt"); }, "Unknown picture file extension (.txt)" },
        { [] { throw EOutOfResources::loadStreamFailed(); }, "Failed to Load Stream." },
        { [] { throw std::bad_alloc(); }, "System Error.  Code: 12.\nCannot allocate memory." },
    };
    for (const Row &row : rows) {
        // A fresh closer for each row, so front() is this row's box and not an earlier one.
        testutil::BoxCloser closer;
        target->OnMouseMove = [&](TObject *) { row.fail(); };
        moveOverTarget();
        ASSERT_TRUE(testutil::waitUntil([&] { return !closer.boxes.empty(); })) << row.shown;
        EXPECT_EQ(closer.boxes.front().text.toStdString(), row.shown);
    }
}

TEST_F(ErrorBoxTest, AbortIsSilent)
{
    bool ran = false;
    target->OnMouseMove = [&](TObject *) {
        ran = true;
        throw EAbort();
    };
    // The application object outlives a single test, so the count is compared with its value here,
    // not with zero.
    const int before = Application->errorBoxesShown();
    testutil::BoxCloser closer;
    moveOverTarget();
    ASSERT_TRUE(testutil::waitUntil([&] { return ran; }));
    // A missing box gives nothing to wait for, so a late one gets 50 ms to turn up.
    testutil::settle();
    EXPECT_TRUE(closer.boxes.empty());
    EXPECT_EQ(Application->errorBoxesShown(), before);
}

TEST_F(ErrorBoxTest, ActiveWindowIsActiveAgainAfterOk)
{
    // Gives the box an active window to hand activation back to.
    QApplication::setActiveWindow(form.get());
    target->OnMouseMove = [&](TObject *) { throw EReadError(); };
    testutil::BoxCloser closer;
    moveOverTarget();
    ASSERT_TRUE(testutil::waitUntil([&] { return !closer.boxes.empty(); }));
    EXPECT_EQ(closer.boxes.front().text.toStdString(), "Stream read error.");
    EXPECT_TRUE(testutil::waitUntil([&] { return QApplication::activeWindow() == form.get(); }));
}

} // namespace
