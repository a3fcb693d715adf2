// The built-in pictures as the windows show them: the gradient across each
// background, the uncovered edge, the transparent ring, markers and discs.

#include "tests/support/test_util.h"
#include "tests/ui/brochure_fixture.h"
#include "toolkit/image.h"
#include "ui/main.h"
#include "ui/map.h"
#include "ui/pics.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The gradient's rule at picture column x (0..759).
QRgb gradientAt(double x)
{
    auto channel
        = [x](int left, int right) { return static_cast<int>(std::lround(left + (right - left) * x / 759.0)); };
    return qRgb(channel(125, 81), channel(247, 54), channel(247, 218));
}

TEST(Artwork, GradientRunsAcrossEveryBackgroundAndLeavesTheEdgeUncovered)
{
    brochure::createWindows();
    struct Row {
        QWidget *window;
        int backgroundWidth;
        int row; // a window row where only the background shows
    };
    const Row rows[] = { { Form1, 421, 400 }, { Form2, 719, 2 }, { Form3, 424, 2 } };
    const QRgb teal = QColor(0, 128, 128).rgb();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.window->objectName().toStdString());
        const QImage shot = testutil::grab(r.window);
        // Background control at (1,2): column 0 and rows 0..1 are the window's.
        EXPECT_EQ(shot.pixel(0, r.row), teal);
        EXPECT_EQ(shot.pixel(r.backgroundWidth / 2, 0), teal);
        EXPECT_EQ(shot.pixel(r.backgroundWidth / 2, 1), teal);
        const int y = r.row == 2 ? 2 : r.row;
        // Left end, middle and right end of the picture, stretched across
        // the control's width.
        for (double fraction : { 0.0, 0.5, 1.0 }) {
            const int controlX = std::min(r.backgroundWidth - 1, static_cast<int>(fraction * r.backgroundWidth));
            const int windowX = 1 + controlX;
            if (windowX >= shot.width())
                continue; // cut off by the client area's right edge
            const QRgb expected = gradientAt((controlX + 0.5) * 760.0 / r.backgroundWidth - 0.5);
            EXPECT_TRUE(testutil::near(shot.pixel(windowX, y), expected, 2))
                << "column " << windowX << ": " << std::hex << shot.pixel(windowX, y) << " vs " << expected;
        }
    }
}

TEST(Artwork, RingMarkersAndDiscsShowTheirPicturesTransparently)
{
    brochure::createWindows();
    QTest::mouseMove(Form1, QPoint(200, 400)); // the resting disc in front
    const QImage shot = testutil::grab(Form1);
    // The ring's red stroke at its bottom (window x 210, centre y 119 + 55).
    bool red = false;
    for (int y = 170; y <= 178; ++y)
        red = red || testutil::near(shot.pixel(210, y), qRgb(204, 0, 0), 10);
    EXPECT_TRUE(red);
    // Inside the ring, off every control but the ring picture: its white
    // ground is not drawn, the gradient shows.
    const QRgb inside = shot.pixel(240, 150);
    EXPECT_FALSE(testutil::near(inside, qRgb(255, 255, 255), 20));
    // A marker's disc is green at its centre, and the white corners of its
    // picture let the gradient through.
    const QWidget *marker = Form1->marker(1);
    const QPoint m = marker->pos();
    EXPECT_TRUE(testutil::near(shot.pixel(m + QPoint(10, 9)), qRgb(0, 255, 51), 10));
    EXPECT_FALSE(testutil::near(shot.pixel(m + QPoint(19, 19)), qRgb(255, 255, 255), 20));
    // The resting Moscow disc is dark blue at its centre; the lit disc is
    // hidden behind it.
    EXPECT_TRUE(testutil::near(shot.pixel(48, 118), qRgb(51, 51, 153), 10));
    EXPECT_EQ(Form1->marker(1)->width(), 20) << "the 21-column marker is cut to 20";
}

} // namespace
