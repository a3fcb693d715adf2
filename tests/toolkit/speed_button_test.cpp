#include "rtl/exceptions.h"
#include "tests/support/test_util.h"
#include "toolkit/form.h"
#include "toolkit/panel.h"
#include "toolkit/speed_button.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vcl;
using namespace testutil;

namespace {

// Unlike the panel and frame colours, so that caption pixels can be counted by colour alone.
const TColor captionColour { 148, 34, 176 };

// A flat button at 10,10 (100 x 25) on a sky-blue panel, counting clicks.
struct ButtonOnPanel : testing::Test {
    TPanel host { nullptr };
    // A child widget of the panel, which deletes it; the panel is declared first because it must
    // exist by now.
    TSpeedButton *button = new TSpeedButton(&host);
    int clicks = 0;
    int hostPresses = 0;

    ButtonOnPanel()
    {
        host.SetBounds(0, 0, 200, 60);
        host.SetBevelOuter(TBevelCut::bvNone);
        host.SetColor(clr::SkyBlue);
        host.OnMouseDown = [this](TObject *, TMouseButton) { ++hostPresses; };
        button->SetBounds(10, 10, 100, 25);
        button->SetFlat(true);
        button->SetCaption(cp("ВЫХОД"));
        TFont font;
        font.name = "Tahoma";
        font.height = 11;
        font.bold = true;
        font.color = captionColour;
        button->SetFont(font);
        button->OnClick = [this](TObject *sender) {
            ++clicks;
            EXPECT_EQ(sender, button);
        };
    }

    void click(Qt::MouseButton which = Qt::LeftButton)
    {
        QTest::mousePress(button, which, {}, inside);
        QTest::mouseRelease(button, which, {}, inside);
    }

    // Sends the enter event straight to the button, so the result does not depend on where the
    // real pointer is. The event carries the same point in button, panel and screen coordinates.
    void hover()
    {
        QEnterEvent enter(inside, button->mapTo(&host, inside), button->mapToGlobal(inside));
        QApplication::sendEvent(button, &enter);
    }

    const QPoint inside { 50, 12 };
};

// One mouse event of a sequence; pos is in the coordinates of the widget that receives it.
struct Step {
    enum Kind { Press, Release, DoubleClick } kind;
    bool onButton; // else on the panel beside it
    Qt::MouseButton which;
    QPoint pos;
};

// A named sequence and the number of clicks it must have produced by its end.
struct ClickCase {
    const char *name;
    std::vector<Step> steps;
    int clicks;
};

// Found by GoogleTest through the argument's namespace; without it a failure would print the raw
// bytes of the case.
void PrintTo(const ClickCase &c, std::ostream *os)
{
    *os << c.name;
}

class ButtonClicks : public ButtonOnPanel, public testing::WithParamInterface<ClickCase> { };

TEST_P(ButtonClicks, CountsOnlyCompletedLeftClicks)
{
    for (const Step &step : GetParam().steps) {
        // The cast gives both branches a common type, as neither widget pointer converts to the
        // other.
        QWidget *target = step.onButton ? static_cast<QWidget *>(button) : &host;
        switch (step.kind) {
        case Step::Press:
            QTest::mousePress(target, step.which, {}, step.pos);
            break;
        case Step::Release:
            QTest::mouseRelease(target, step.which, {}, step.pos);
            break;
        case Step::DoubleClick:
            // Stands for the second press only, so a sequence needs a Release after it to complete
            // the second click.
            QTest::mouseDClick(target, step.which, {}, step.pos);
            break;
        }
    }
    EXPECT_EQ(clicks, GetParam().clicks);
}

constexpr QPoint in { 50, 12 };
// x = 150 is past the button's width of 100. The button still gets this release, as Qt sends it to
// the widget that was pressed.
constexpr QPoint beyondRight { 150, 12 }; // on the panel, in button coordinates
constexpr QPoint onPanel { 5, 5 }; // in panel coordinates, left of the button
const auto L = Qt::LeftButton, R = Qt::RightButton, M = Qt::MiddleButton;

// Qt delivers a double click as press, release, double-click, release.
INSTANTIATE_TEST_SUITE_P(Sequences, ButtonClicks,
    testing::Values(ClickCase { "LeftClick", { { Step::Press, true, L, in }, { Step::Release, true, L, in } }, 1 },
        ClickCase { "ReleasedOutside", { { Step::Press, true, L, in }, { Step::Release, true, L, beyondRight } }, 0 },
        ClickCase {
            "PressedOutsideReleasedInside", { { Step::Press, false, L, onPanel }, { Step::Release, true, L, in } }, 0 },
        ClickCase { "ReleaseWithoutPress", { { Step::Release, true, L, in } }, 0 },
        ClickCase { "DoubleClick",
            { { Step::Press, true, L, in }, { Step::Release, true, L, in }, { Step::DoubleClick, true, L, in },
                { Step::Release, true, L, in } },
            2 },
        ClickCase { "DoubleClickEndingOutside",
            { { Step::Press, true, L, in }, { Step::Release, true, L, in }, { Step::DoubleClick, true, L, in },
                { Step::Release, true, L, beyondRight } },
            1 },
        ClickCase { "RightClick", { { Step::Press, true, R, in }, { Step::Release, true, R, in } }, 0 },
        ClickCase { "RightDoubleClick",
            { { Step::Press, true, R, in }, { Step::Release, true, R, in }, { Step::DoubleClick, true, R, in },
                { Step::Release, true, R, in } },
            0 },
        ClickCase { "MiddleClick", { { Step::Press, true, M, in }, { Step::Release, true, M, in } }, 0 },
        ClickCase { "RightPressLeftRelease", { { Step::Press, true, R, in }, { Step::Release, true, L, in } }, 0 },
        ClickCase { "LeftPressRightRelease", { { Step::Press, true, L, in }, { Step::Release, true, R, in } }, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ButtonOnPanel, DisabledIgnoresThePointerUntilEnabledAgain)
{
    button->SetEnabled(false);
    click();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(hostPresses, 1); // the panel beneath has the press
    button->SetEnabled(true);
    click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonOnPanel, DisablingMidPressForgetsThePress)
{
    QTest::mousePress(button, Qt::LeftButton, {}, inside);
    button->SetEnabled(false);
    button->SetEnabled(true);
    // The button is enabled again by now, so only the forgotten press can keep this release from
    // clicking.
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonOnPanel, AButtonThatDisablesItselfIsNotClickedTwice)
{
    // The slideshow's last step disables the button that took it there.
    button->OnClick = [this](TObject *) {
        ++clicks;
        button->SetEnabled(false);
    };
    QTest::mousePress(button, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
    // The first release has disabled the button, so the second half of the double click must do
    // nothing.
    QTest::mouseDClick(button, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonOnPanel, AFailingClickIsReportedAndTheButtonGoesOn)
{
    // The boundary shows the failure in the modal error box; answer it.
    QStringList reported;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            reported << box->text();
            box->accept();
        }
    });
    closer.start(10);

    button->OnClick = [this](TObject *) {
        ++clicks;
        throw Exception("broken");
    };
    EXPECT_NO_THROW(click());
    EXPECT_NO_THROW(click());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(reported, QStringList({ "broken.", "broken." }));
    EXPECT_FALSE(button->pressed());
}

TEST_F(ButtonOnPanel, NeverTakesTheFocus)
{
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    click();
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(button->hasFocus());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonOnPanel, FlatFrameOnlyUnderThePointerAndLoweredWhileHeld)
{
    const QImage rest = grab(&host);
    EXPECT_EQ(pixel(rest, 10, 10), clr::SkyBlue);
    EXPECT_EQ(pixel(rest, 109, 34), clr::SkyBlue);

    hover();
    const QImage hovered = grab(&host);
    EXPECT_EQ(pixel(hovered, 10, 10), clr::BtnHighlight);
    EXPECT_EQ(pixel(hovered, 109, 34), clr::BtnShadow);

    QTest::mousePress(button, Qt::LeftButton, {}, inside);
    const QImage held = grab(&host);
    EXPECT_EQ(pixel(held, 10, 10), clr::BtnShadow);
    EXPECT_EQ(pixel(held, 109, 34), clr::BtnHighlight);

    // The caption sinks by one pixel each way.
    const QRect interior(12, 12, 96, 21);
    const QRect up = inkBox(hovered.copy(interior), clr::SkyBlue);
    const QRect down = inkBox(held.copy(interior), clr::SkyBlue);
    ASSERT_TRUE(up.isValid());
    EXPECT_EQ(down, up.translated(1, 1));

    // Dragged off, it shows up again; the frame says the pointer left.
    QTest::mouseMove(button, beyondRight);
    EXPECT_FALSE(button->pressed());
    QTest::mouseRelease(button, Qt::LeftButton, {}, beyondRight);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonOnPanel, CaptionIsCentredBothWays)
{
    const QRect ink = inkBox(grab(&host).copy(button->geometry()), clr::SkyBlue);
    ASSERT_TRUE(ink.isValid());
    // The copied image is 100 by 25, so its last column is 99 and its last row 24. Ink from 20 to
    // 78 leaves gaps of 20 and 21, a difference within the tolerance.
    EXPECT_LE(std::abs(ink.left() - (99 - ink.right())), 2);
    EXPECT_LE(std::abs(ink.top() - (24 - ink.bottom())), 3);
}

TEST_F(ButtonOnPanel, DisabledCaptionIsEngravedInShadowAndHighlight)
{
    const QImage enabled = grab(&host).copy(button->geometry());
    button->SetEnabled(false);
    hover(); // a disabled button shows no frame under the pointer
    const QImage disabled = grab(&host).copy(button->geometry());

    EXPECT_NE(enabled, disabled);
    EXPECT_GT(countNear(enabled, captionColour, 24), 0);
    EXPECT_EQ(countNear(disabled, captionColour, 24), 0);
    // No frame is drawn in this state, so shadow and highlight pixels can only come from the
    // caption.
    EXPECT_GT(countNear(disabled, clr::BtnShadow, 16), 0);
    EXPECT_GT(countNear(disabled, clr::BtnHighlight, 16), 0);
    EXPECT_EQ(pixel(disabled, 0, 0), clr::SkyBlue);
}

TEST_F(ButtonOnPanel, AmpersandIsPlainText)
{
    button->SetCaption("A&B");
    EXPECT_EQ(button->accessibleName(), "A&B");
    const QRect ink = inkBox(grab(&host).copy(button->geometry()), clr::SkyBlue);
    const QFontMetrics metrics(button->Font().toQFont());
    // Qt commonly takes an ampersand as a shortcut mark and hides it; ink wider than "AB" shows
    // that it was drawn.
    EXPECT_GT(ink.width(), metrics.horizontalAdvance("AB"));
}

// A flat button on a window of its own at a known place on the screen,
// closing its window when clicked as "OK" and "ЗАКРЫТЬ" do. The pointer
// moves as the window system moves it: QCursor::setPos makes the enter,
// leave and move events of the windows it crosses.
struct ButtonOnWindow : testing::Test {
    TForm window;
    TSpeedButton *button = new TSpeedButton(&window);

    ButtonOnWindow()
    {
        window.SetClientSize(200, 60);
        window.move(100, 100);
        window.SetColor(clr::SkyBlue);
        button->SetBounds(10, 10, 100, 25);
        button->SetFlat(true);
        button->SetCaption("OK");
        button->OnClick = [this](TObject *) { window.Close(); };
    }

    static void pointAt(QPoint global)
    {
        QCursor::setPos(global);
        settle();
    }
    QPoint onButton() const { return button->mapToGlobal(QPoint(50, 12)); }
    static constexpr QPoint elsewhere { 700, 560 }; // over no window

    void show()
    {
        window.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }

    // Whether the button is drawn with its raised frame, by its corners.
    bool framed()
    {
        const QImage shot = grab(&window);
        const bool top = pixel(shot, 10, 10) == clr::BtnHighlight;
        const bool bottom = pixel(shot, 109, 34) == clr::BtnShadow;
        EXPECT_EQ(top, bottom) << "half a frame";
        EXPECT_EQ(top, button->hovered());
        return top;
    }

    void clickIt()
    {
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 12));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 12));
        settle();
    }
};

TEST_F(ButtonOnWindow, ClosedUnderThePointerAndShownWithItElsewhereIsFlat)
{
    show();
    pointAt(onButton());
    ASSERT_TRUE(framed());
    clickIt();
    ASSERT_FALSE(window.isVisible());
    pointAt(elsewhere);
    show();
    EXPECT_FALSE(framed());
}

TEST_F(ButtonOnWindow, ShownAgainUnderThePointerIsRaised)
{
    show();
    pointAt(onButton());
    clickIt();
    pointAt(elsewhere);
    pointAt(onButton()); // over the hidden window: no window sees it
    show();
    EXPECT_TRUE(framed());
}

TEST_F(ButtonOnWindow, AModalBoxTakesThePointerFromIt)
{
    for (bool pointerBack : { false, true }) {
        SCOPED_TRACE(pointerBack ? "the pointer back on the button as the box goes" : "the pointer elsewhere");
        show();
        pointAt(onButton());
        ASSERT_TRUE(framed());

        // The box lies beside the window, as the error box may.
        QWidget box;
        box.setWindowModality(Qt::ApplicationModal);
        box.setGeometry(400, 300, 120, 80);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        settle();
        EXPECT_FALSE(framed()) << "while the box is up";
        pointAt(pointerBack ? box.geometry().center() : elsewhere);
        if (pointerBack)
            pointAt(onButton());
        // Where the box lay beside the window, its going makes no event
        // for the window on X: the frame follows the pointer as the window
        // is freed, before any event comes in.
        box.hide();
        EXPECT_EQ(framed(), pointerBack) << "as the box goes";
        settle();
        EXPECT_EQ(framed(), pointerBack) << "once the box is gone";
        pointAt(elsewhere);
    }
}

} // namespace
