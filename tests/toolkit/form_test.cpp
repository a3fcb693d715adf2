// Forms: client size, font and colour, modal showing and closing.

#include "tests/support/test_util.h"
#include "toolkit/application.h"
#include "toolkit/form.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

TEST(Form, ClientSizeIsFixed)
{
    // TForm is a QWidget, so Qt's own accessors can check what the setters did. Equal minimum and
    // maximum sizes are what leave the user no room to resize the window.
    TForm form;
    form.SetClientSize(421, 471);
    EXPECT_EQ(form.size(), QSize(421, 471));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

// A form's font and colour reach its widget, so children without a font of
// their own take it, the default one included.
TEST(Form, FontAndColourReachTheWidgetAndItsChildren)
{
    TForm form;
    QWidget child(&form);
    // Nothing has called SetFont yet, so this is the form's default font arriving through Qt's
    // inheritance from parent to child.
    EXPECT_EQ(child.font().family().toStdString(), "MS Sans Serif");
    EXPECT_EQ(child.font().pixelSize(), 11);
    EXPECT_EQ(form.palette().color(QPalette::Window), clr::BtnFace);

    TFont font;
    font.name = QStringLiteral("Courier New");
    font.height = 20;
    font.bold = true;
    form.SetFont(font);
    form.SetColor(clr::Teal);
    EXPECT_EQ(form.Font(), font);
    EXPECT_EQ(child.font().family().toStdString(), "Courier New");
    // The height of 20 is expected back as 20 pixels, not points.
    EXPECT_EQ(child.font().pixelSize(), 20);
    EXPECT_TRUE(child.font().bold());
    EXPECT_EQ(form.palette().color(QPalette::Window), clr::Teal);
}

TEST(Form, NoBoxesUnlessAskedForAClose)
{
    TForm plain;
    EXPECT_FALSE(plain.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(plain.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(plain.windowFlags() & Qt::WindowSystemMenuHint);
    TForm tool;
    tool.SetBorderStyle(TFormBorderStyle::bsToolWindow);
    tool.SetBorderIcons(true);
    EXPECT_TRUE(tool.windowFlags() & Qt::WindowCloseButtonHint);
    // The mask drops the hint bits. Qt::Tool shares bits with other window types, so only
    // comparing the whole masked value tells them apart.
    EXPECT_EQ(tool.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
}

TEST(Form, ShowModalReturnsCancelWhenClosedAndBlocksOthers)
{
    TForm opener;
    opener.SetClientSize(100, 100);
    opener.Show();
    TForm modal;
    modal.SetClientSize(50, 50);
    bool blockedWhileUp = false;
    // Queued beforehand because ShowModal does not return until the form closes; the callback has
    // to run inside its event loop.
    QTimer::singleShot(0, [&] {
        testutil::waitUntil([&] { return modal.isVisible(); });
        blockedWhileUp = QApplication::activeModalWidget() == &modal;
        modal.Close();
    });
    EXPECT_EQ(modal.ShowModal(), mrCancel);
    EXPECT_TRUE(blockedWhileUp);
    EXPECT_FALSE(modal.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(Form, ModalOnModalReturnsToTheOneBelow)
{
    TForm first;
    TForm second;
    bool firstUpAfterSecond = false;
    // The outer callback runs within first's modal loop and starts second's loop on top of it. The
    // inner one ends second, so control comes back here while first is still up.
    QTimer::singleShot(0, [&] {
        testutil::waitUntil([&] { return first.isVisible(); });
        QTimer::singleShot(0, [&] {
            testutil::waitUntil([&] { return second.isVisible(); });
            second.Hide();
        });
        second.ShowModal();
        firstUpAfterSecond = first.isVisible() && QApplication::activeModalWidget() == &first;
        // Lets the outer ShowModal return; without it the test would hang.
        first.Close();
    });
    first.ShowModal();
    EXPECT_TRUE(firstUpAfterSecond);
}

} // namespace
