// Run at Qt scale factor 1 and 2 (QT_SCALE_FACTOR): the main window is
// laid out in logical pixels and painted at the device's resolution.

#include "tests/support/test_util.h"
#include "toolkit/application.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "ui/main.h"
#include "ui/map.h"
#include "ui/pics.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class HighDpi : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!Form1) {
            vcl::Application->CreateForm(Form1);
            vcl::Application->CreateForm(Form2);
            vcl::Application->CreateForm(Form3);
        }
    }
    void SetUp() override
    {
        scale = qEnvironmentVariableIntValue("QT_SCALE_FACTOR");
        if (scale < 1)
            scale = 1;
        shot = Form1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The device pixel of logical point (x, y), top-left of its square.
    QRgb at(int x, int y) const { return shot.pixel(x * scale, y * scale); }

    int scale = 1;
    QImage shot;
};

TEST_F(HighDpi, WindowIsScaleTimesTheLayout)
{
    EXPECT_EQ(Form1->size(), QSize(421, 471)); // the layout, in logical pixels
    EXPECT_EQ(shot.size(), QSize(421 * scale, 471 * scale));
    EXPECT_EQ(Form2->grab().size(), QSize(719 * scale, 464 * scale));
    EXPECT_EQ(Form3->grab().size(), QSize(424 * scale, 430 * scale));
}

TEST_F(HighDpi, UncoveredEdgeAndGradientEndsKeepTheirPlaces)
{
    const QRgb teal = QColor(0, 128, 128).rgb();
    for (int d = 0; d < scale; ++d) {
        EXPECT_EQ(shot.pixel(d, 300 * scale), teal) << "left column, device " << d;
        EXPECT_EQ(shot.pixel(200 * scale, d), teal) << "top rows, device " << d;
        EXPECT_EQ(shot.pixel(200 * scale, scale + d), teal) << "top rows, device " << scale + d;
    }
    EXPECT_TRUE(testutil::near(at(1, 400), qRgb(125, 247, 247), 2));
    EXPECT_TRUE(testutil::near(shot.pixel(shot.width() - 1, 400 * scale), qRgb(81, 54, 218), 3));
}

TEST_F(HighDpi, StretchedPictureIsScaledOnceToDevicePixels)
{
    // Made straight at the device size, neighbouring device columns of the
    // gradient differ somewhere; scaled to logical size and then doubled,
    // every pair would be equal.
    int pairsDiffering = 0;
    for (int x = 10 * scale; x < 400 * scale; x += scale)
        if (shot.pixel(x, 400 * scale) != shot.pixel(x + scale - 1, 400 * scale))
            ++pairsDiffering;
    if (scale == 1)
        EXPECT_EQ(pairsDiffering, 0);
    else
        EXPECT_GT(pairsDiffering, 20);
}

TEST_F(HighDpi, UnscaledPicturesKeepTheirPixelsSharp)
{
    // The resting Moscow disc's dark-blue fill, each picture pixel a whole
    // square of device pixels (no smoothing between them).
    const QPoint discCentre(26 + 22, 96 + 22);
    const QRgb fill = at(discCentre.x(), discCentre.y());
    EXPECT_TRUE(testutil::near(fill, qRgb(51, 51, 153), 2));
    for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
            EXPECT_EQ(shot.pixel(discCentre.x() * scale + dx, discCentre.y() * scale + dy), fill);
}

TEST_F(HighDpi, TextIsRenderedAtDeviceResolution)
{
    // Label7's line, purple on the gradient: rendered at the device's
    // resolution, some glyph edge falls between the device pixels of one
    // logical pixel.
    const QRect area(29 * scale, 362 * scale, 197 * scale, 17 * scale);
    int splitSquares = 0;
    for (int y = area.top(); y < area.bottom(); y += scale)
        for (int x = area.left(); x < area.right(); x += scale)
            if (shot.pixel(x, y) != shot.pixel(x + scale - 1, y + scale - 1))
                ++splitSquares;
    if (scale == 1)
        EXPECT_EQ(splitSquares, 0);
    else
        EXPECT_GT(splitSquares, 50);
}

} // namespace
