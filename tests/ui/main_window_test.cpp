// The main window through real pointer events: the name display, the
// Moscow highlight, marker presses, the buttons.

#include "app/identity.h"
#include "rtl/text.h"
#include "tests/support/test_util.h"
#include "tests/ui/brochure_fixture.h"
#include "toolkit/application.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/panel.h"
#include "toolkit/rich_edit.h"
#include "toolkit/speed_button.h"
#include "ui/main.h"
#include "ui/map.h"
#include "ui/pics.h"

#include <QAccessible>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vcl;

namespace {

std::string shown(const TLabel *label)
{
    return cp1251ToUtf8(label->Caption());
}

// Whether `upper` is stacked above `lower` among their siblings.
bool above(const QWidget *upper, const QWidget *lower)
{
    // Qt keeps child widgets in stacking order, the topmost last, so a higher index means nearer
    // the front. Both widgets must have the same parent.
    const QObjectList &children = upper->parentWidget()->children();
    return children.indexOf(const_cast<QWidget *>(upper)) > children.indexOf(const_cast<QWidget *>(lower));
}

class MainWindowTest : public testing::Test {
protected:
    // The windows outlive each test, so the pointer position and the displayed name would
    // otherwise carry over from the one before.
    void SetUp() override
    {
        brochure::createWindows();
        // Start from a known state: over the background, name display empty.
        moveTo(QPoint(200, 400));
    }

    void moveTo(QPoint p) { QTest::mouseMove(Form1, p); }
    // The point is relative to the widget and is mapped to the main window, which receives the
    // move. The default of (10, 10) lies within a marker, which is 20 pixels wide.
    void moveOver(QWidget *w, QPoint inside = QPoint(10, 10)) { moveTo(w->mapTo(Form1, inside)); }

    // Built afresh for each test before SetUp runs, so a file removed by one test is back for the
    // next.
    brochure::DemoFolder data;
};

TEST_F(MainWindowTest, MarkersNameTheirTownsInCapitals)
{
    const char *const names[] = { "ЯРОСЛАВЛЬ", "УГЛИЧ", "РОСТОВ", "ПЕРЕСЛАВЛЬ-ЗАЛЕССКИЙ", "КОСТРОМА", "АЛЕКСАНДРОВ",
        "КАЛЯЗИН", "СУЗДАЛЬ", "ВЛАДИМИР", "ГУСЬ-ХРУСТАЛЬНЫЙ", "ЮРЬЕВ ПОЛЬСКИЙ", "СЕРГИЕВ ПОСАД", "РЫБИНСК" };
    for (int tag = 1; tag <= 13; ++tag) {
        moveOver(Form1->marker(tag));
        EXPECT_EQ(shown(Form1->Label5), names[tag - 1]) << "tag " << tag;
    }
    // By position, as the layout places them.
    moveTo(QPoint(76 + 10, 149 + 9));
    EXPECT_EQ(shown(Form1->Label5), "ЯРОСЛАВЛЬ");
    moveTo(QPoint(216 + 10, 165 + 9));
    EXPECT_EQ(shown(Form1->Label5), "ПЕРЕСЛАВЛЬ-ЗАЛЕССКИЙ");
}

TEST_F(MainWindowTest, EveryMarkerOpensItsOwnTown)
{
    const char *const headings[] = { "ЯРОСЛАВЛЬ", "УГЛИЧ", "РОСТОВ", "ПЕРЕСЛАВЛЬ-ЗАЛЕССКИЙ", "КОСТРОМА", "АЛЕКСАНДРОВ",
        "КАЛЯЗИН", "СУЗДАЛЬ", "ВЛАДИМИР", "ГУСЬ-ХРУСТАЛЬНЫЙ", "ЮРЬЕВ ПОЛЬСКИЙ", "СЕРГИЕВ ПОСАД", "РЫБИНСК" };
    for (int tag = 1; tag <= 13; ++tag) {
        std::string heading;
        // Odd tags by the left button, even ones by the right: any button opens.
        const Qt::MouseButton button = tag % 2 ? Qt::LeftButton : Qt::RightButton;
        // The heading is read while the window is up, since withTownWindow closes it before
        // returning. If it never opens, the heading stays empty and both checks fail.
        const bool opened = brochure::withTownWindow(
            [&] { brochure::click(Form1->marker(tag), button); }, [&] { heading = shown(Form2->Label1); });
        EXPECT_TRUE(opened) << "tag " << tag;
        EXPECT_EQ(heading, headings[tag - 1]) << "tag " << tag;
    }
}

TEST_F(MainWindowTest, MoscowHighlightSequence)
{
    // Gives the display a name first, so the later steps can tell "left alone" over Moscow from
    // "emptied" over the ring.
    moveOver(Form1->marker(1));
    ASSERT_EQ(shown(Form1->Label5), "ЯРОСЛАВЛЬ");
    EXPECT_TRUE(above(Form1->Image2, Form1->Image3)); // resting disc in front

    moveOver(Form1->Image2, QPoint(22, 22));
    EXPECT_TRUE(above(Form1->Image3, Form1->Image2)) << "the lit disc comes to the front";
    EXPECT_EQ(shown(Form1->Label5), "ЯРОСЛАВЛЬ") << "Moscow names nothing";

    // Goes from the disc to its label with no stop between, because passing over the ring or the
    // background would put the light out.
    moveOver(Form1->Label4, QPoint(40, 9)); // straight onto "МОСКВА"
    EXPECT_TRUE(above(Form1->Image3, Form1->Image2)) << "still lit";

    moveTo(QPoint(240, 150)); // inside the ring picture, clear of markers and panels
    EXPECT_TRUE(above(Form1->Image2, Form1->Image3)) << "resting disc back";
    EXPECT_EQ(shown(Form1->Label5), "");

    moveOver(Form1->Image2, QPoint(22, 22));
    moveTo(QPoint(200, 400)); // the background
    EXPECT_TRUE(above(Form1->Image2, Form1->Image3));
}

TEST_F(MainWindowTest, UncoveredEdgeEmptiesTheDisplay)
{
    // The background control starts at (1, 2), which leaves column 0 and rows 0 and 1 to the
    // window itself. These points hit that strip, where the window has to do the clearing.
    for (QPoint edge : { QPoint(0, 200), QPoint(200, 0), QPoint(200, 1) }) {
        // Each round names a town and lights the disc again; otherwise the second and third edge
        // points would pass on what the first had already reset.
        moveOver(Form1->marker(3));
        moveOver(Form1->Image2, QPoint(22, 22));
        moveTo(edge);
        EXPECT_EQ(shown(Form1->Label5), "") << edge.x() << "," << edge.y();
        EXPECT_TRUE(above(Form1->Image2, Form1->Image3)) << edge.x() << "," << edge.y();
    }
}

TEST_F(MainWindowTest, LabelsAndPanelsSwallowThePointer)
{
    // The name set here has to survive the whole loop: a control that let the pointer through to
    // the background or the ring would empty the display.
    moveOver(Form1->marker(5));
    for (QWidget *w : std::initializer_list<QWidget *> { Form1->Label2, Form1->Label3, Form1->Label6, Form1->Label7,
             Form1->Label8, Form1->Label1, Form1->Panel1, Form1->Panel2 }) {
        moveOver(w, QPoint(3, 3));
        EXPECT_EQ(shown(Form1->Label5), "КОСТРОМА") << w->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, MissingDescriptionReportsAndKeepsTheMainWindowWorking)
{
    data.remove("yar.txt");
    testutil::BoxCloser closer;
    const bool opened = brochure::withTownWindow([&] { brochure::click(Form1->marker(1)); }, [] {});
    EXPECT_FALSE(opened);
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(closer.boxes[0].text.toStdString(), "Cannot open file yar.txt.");
    EXPECT_EQ(closer.boxes[0].title.toStdString(), app::kTitleUtf8);
    moveOver(Form1->marker(2));
    EXPECT_EQ(shown(Form1->Label5), "УГЛИЧ");
}

TEST_F(MainWindowTest, MapButtonShowsTheMapModally)
{
    // The map has no helper of its own like withTownWindow, so the closing click is passed in. The
    // middle step is empty because appearing is all that is tested.
    const bool shown = brochure::whileModal(
        Form3, [] { brochure::click(Form1->BitBtn1); }, [] {}, [] { brochure::click(Form3->SpeedButton1); });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Form3->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowTest, LeavingTheWindowKeepsTheLastName)
{
    moveOver(Form1->marker(13));
    // The leave events are sent by hand, to the marker and then to its window, as when the pointer
    // goes straight from a marker out of the window.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Form1->marker(13), &leave);
    QApplication::sendEvent(Form1, &leave);
    EXPECT_EQ(shown(Form1->Label5), "РЫБИНСК");
}

TEST_F(MainWindowTest, MinimiseAndRestoreBringItBackAsItWas)
{
    moveOver(Form1->marker(9));
    brochure::click(Form1->BitBtn2);
    // The window system may change the state some time after the click, so the test waits for it
    // instead of checking at once.
    EXPECT_TRUE(testutil::waitUntil([] { return Form1->isMinimized(); }));
    Form1->showNormal(); // what the taskbar button does
    EXPECT_TRUE(testutil::waitUntil([] { return !Form1->isMinimized() && Form1->isVisible(); }));
    EXPECT_EQ(Form1->size(), QSize(421, 471));
    EXPECT_EQ(shown(Form1->Label5), "ВЛАДИМИР");
}

TEST_F(MainWindowTest, NoControlTakesTheKeyboard)
{
    // The search goes through all levels of children, and hidden widgets are skipped.
    for (QWidget *w : Form1->findChildren<QWidget *>())
        if (w->isVisible()) {
            EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->objectName().toStdString();
        }
}

TEST_F(MainWindowTest, ScreenReadersReadLabelsButtonsAndCaption)
{
    moveOver(Form1->marker(8));
    // Asks for the accessible name, the text a screen reader speaks for the object. It needs an
    // object that has an accessible interface, since the result is used without a null check.
    auto text
        = [](QObject *o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name).toStdString(); };
    EXPECT_EQ(text(Form1->Label5), "СУЗДАЛЬ");
    EXPECT_EQ(text(Form1->BitBtn3), "ВЫХОД");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Form1->BitBtn3)->role(), QAccessible::Button);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Form1->Label7)->role(), QAccessible::StaticText);
    EXPECT_EQ(text(Form1), "Турагенство \"ОРВЕНТО\" представляет");
    Form2->BitBtn1->SetEnabled(false);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(Form2->BitBtn1)->state().disabled);
    // The description box exposes its text.
    Form2->RichEdit1->Lines().LoadFromFile("yar.txt");
    ASSERT_FALSE(Form2->RichEdit1->editor()->toPlainText().isEmpty());
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(Form2->RichEdit1->editor());
    ASSERT_TRUE(box && box->textInterface());
    EXPECT_EQ(box->textInterface()->text(0, box->textInterface()->characterCount()),
        Form2->RichEdit1->editor()->toPlainText());
}

// "ВЫХОД" closes the main window and ends the event loop with 0.
TEST_F(MainWindowTest, ExitEndsTheProgram)
{
    QTimer::singleShot(0, [] { brochure::click(Form1->BitBtn3); });
    QTimer net; // should the click not end the loop
    net.setSingleShot(true);
    QObject::connect(&net, &QTimer::timeout, [] { QApplication::exit(99); });
    net.start(3000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(Form1->isVisible());
    Form1->Show(); // for any test after this one
}

} // namespace
