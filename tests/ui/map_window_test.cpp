// The map window: its layout over the gradient, and closing.

#include "tests/support/test_util.h"
#include "tests/ui/brochure_fixture.h"
#include "toolkit/image.h"
#include "toolkit/speed_button.h"
#include "ui/main.h"
#include "ui/map.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(MapWindow, LayoutAndPixels)
{
    brochure::createWindows();
    EXPECT_EQ(Form3->size(), QSize(424, 430));
    EXPECT_EQ(Form3->windowTitle().toStdString(), "Карта");
    const QImage shot = testutil::grab(Form3);
    // The uncovered left column and top two rows show the window's teal.
    for (QPoint p : { QPoint(0, 0), QPoint(0, 200), QPoint(200, 1), QPoint(0, 429) })
        EXPECT_EQ(shot.pixel(p), QColor(0, 128, 128).rgb()) << p.x() << "," << p.y();
    // The map is one pixel narrower and shorter than its control: the
    // gradient shows in a strip at its right and bottom.
    const QRgb rightStrip = shot.pixel(6 + 410, 200);
    const QRgb bottomStrip = shot.pixel(200, 7 + 418);
    const QRgb gradientAtRight = shot.pixel(6 + 410, 428); // below the map control: background only
    EXPECT_TRUE(testutil::near(rightStrip, gradientAtRight, 3));
    EXPECT_TRUE(testutil::near(bottomStrip, shot.pixel(200, 428), 3));
    // "OK" lies over the map's top-right corner.
    EXPECT_EQ(Form3->SpeedButton1->geometry(), QRect(314, 9, 98, 33));
    EXPECT_TRUE(Form3->Image1->geometry().contains(Form3->SpeedButton1->geometry()));
}

TEST(MapWindow, OkAndTheCloseBoxBothClose)
{
    brochure::createWindows();
    for (bool viaOk : { true, false }) {
        int result = -1;
        const bool shown = brochure::whileModal(
            Form3, [&] { result = Form3->ShowModal(); }, [] {},
            [viaOk] {
                if (viaOk)
                    brochure::click(Form3->SpeedButton1);
                else
                    Form3->close();
            });
        EXPECT_TRUE(shown);
        EXPECT_EQ(result, vcl::mrCancel);
        EXPECT_FALSE(Form3->isVisible());
    }
}

} // namespace
