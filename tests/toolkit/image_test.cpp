// How a picture control paints: stretched or unscaled and clipped, the key
// colour left out, failures while drawing reported once.

#include "tests/support/test_util.h"
#include "tests/toolkit/fixtures.h"
#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/image.h"
#include "toolkit/panel.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace vcl;

namespace {

constexpr QRgb kTeal = 0xFF008080u;

// A 100x80 teal form holds a 40x30 picture control at (10, 10), so the control covers x 10 to 49
// and y 10 to 39 of the form. A pixel that reads teal is one the control left unpainted.
class ImageTest : public testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>();
        form->SetClientSize(100, 80);
        form->SetColor(clr::Teal);
        image = new TImage(form.get());
        image->SetBounds(10, 10, 40, 30);
    }

    // Goes through BMP bytes and the picture's own loader, so the tests cover what a loaded file
    // shows, not a raster handed over directly.
    void show(const formats::Raster &raster) { image->Picture().LoadFromMemory(imagewrite::bmp24(raster), "bmp"); }

    // Coordinates are the form's: picture pixel (0, 0) sits at (10, 10). Each call grabs the form
    // afresh, so it sees changes made since the last one.
    QRgb at(int x, int y) { return testutil::grab(form.get()).pixel(x, y); }

    std::unique_ptr<TForm> form;
    TImage *image = nullptr;
};

TEST_F(ImageTest, UnscaledDrawsAtTopLeftAndLeavesTheRestUnpainted)
{
    // 20x10 at (10, 10) ends at x 29 and y 19, the last red pixel checked below.
    show(fixtures::solid(20, 10, 0xFFFF0000u, 0xFFFF0000u));
    EXPECT_EQ(at(10, 10), 0xFFFF0000u);
    EXPECT_EQ(at(29, 19), 0xFFFF0000u);
    EXPECT_EQ(at(30, 10), kTeal); // right of the picture: the form shows
    EXPECT_EQ(at(10, 20), kTeal); // below it
}

TEST_F(ImageTest, UnscaledIsClippedToTheControl)
{
    // Larger than the control both ways. The last pixel inside is 10 + 40 - 1 = 49 across and 10 +
    // 30 - 1 = 39 down.
    show(fixtures::solid(60, 60, 0xFF00FF00u, 0xFF00FF00u));
    EXPECT_EQ(at(49, 39), 0xFF00FF00u);
    EXPECT_EQ(at(50, 39), kTeal);
    EXPECT_EQ(at(49, 40), kTeal);
}

TEST_F(ImageTest, StretchFillsTheControlInBothDirections)
{
    // Smaller than the control and of another shape than 40:30, so all four corners turn blue only
    // if each direction is stretched by its own ratio.
    show(fixtures::solid(7, 3, 0xFF0000FFu, 0xFF0000FFu));
    image->SetStretch(true);
    for (QPoint p : { QPoint(10, 10), QPoint(49, 10), QPoint(10, 39), QPoint(49, 39) })
        EXPECT_EQ(at(p.x(), p.y()), 0xFF0000FFu) << p.x() << "," << p.y();
    EXPECT_EQ(at(50, 39), kTeal);
}

TEST_F(ImageTest, TransparencyHidesExactlyTheKeyColour)
{
    // Bottom-left pixel white: white pixels vanish, 254,255,255 is drawn.
    formats::Raster r = fixtures::solid(4, 2, 0xFFFFFFFFu, 0xFFFFFFFFu);
    // Pixels run row by row from the top, so index 1 shows at (11, 10). The key, bottom-left, is
    // index 4 and stays white. This one differs from it by a single level of red.
    r.pixels[1] = 0xFFFEFFFFu;
    r.pixels[2] = 0xFFCC0000u;
    show(r);
    image->SetTransparent(true);
    EXPECT_EQ(at(10, 10), kTeal);
    EXPECT_EQ(at(11, 10), 0xFFFEFFFFu);
    EXPECT_EQ(at(12, 10), 0xFFCC0000u);
    EXPECT_EQ(at(10, 11), kTeal);
}

TEST_F(ImageTest, KeyIsTheBottomLeftPixelWhateverItsColour)
{
    // The last argument colours the bottom-left pixel alone, which makes the key differ from the
    // rest of the picture.
    formats::Raster r = fixtures::solid(3, 3, 0xFF123456u, 0xFF00FF00u);
    r.pixels[0] = 0xFF00FF00u; // same as the key: hidden too
    show(r);
    image->SetTransparent(true);
    EXPECT_EQ(at(10, 10), kTeal);
    EXPECT_EQ(at(11, 10), 0xFF123456u);
    EXPECT_EQ(at(10, 12), kTeal);
}

TEST_F(ImageTest, BringToFrontKeepsWindowedSiblingsAbove)
{
    show(fixtures::solid(40, 30, 0xFFFF0000u, 0xFFFF0000u));
    auto *panel = new TPanel(form.get());
    // The panel covers x 30 to 69, y 20 to 59, and the later picture x 20 to 59, y 20 to 59. So
    // (35, 25) lies in all three controls, and (25, 25) in the two pictures only.
    panel->SetBounds(30, 20, 40, 40);
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetColor(TColor(0, 0, 255));
    auto *later = new TImage(form.get()); // made after the panel, still below it
    later->SetBounds(20, 20, 40, 40);
    later->Picture().LoadFromMemory(imagewrite::bmp24(fixtures::solid(40, 40, 0xFF00FF00u, 0xFF00FF00u)), "bmp");
    EXPECT_EQ(at(35, 25), 0xFF0000FFu);
    EXPECT_EQ(at(25, 25), 0xFF00FF00u);
    image->BringToFront();
    EXPECT_EQ(at(25, 25), 0xFFFF0000u); // above the later picture
    EXPECT_EQ(at(35, 25), 0xFF0000FFu); // still below the panel
}

TEST_F(ImageTest, DrawFailureIsReportedOnceAndTheAreaStaysBlank)
{
    image->Picture().LoadFromMemory(fixtures::jpegFailingAtDraw(), "jpg");
    image->SetStretch(true);
    // Must exist before the form is shown, since the first paint is what raises the box.
    testutil::BoxCloser closer;
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(testutil::waitUntil([&] { return !closer.boxes.empty(); }));
    EXPECT_TRUE(closer.boxes.front().text.startsWith(QStringLiteral("JPEG error #")));
    image->repaint();
    form->repaint();
    // Leaves time for a second box to turn up after the two forced repaints, before the count is
    // taken.
    testutil::settle(100);
    EXPECT_EQ(closer.boxes.size(), 1u);
    EXPECT_EQ(at(20, 20), kTeal);
}

TEST_F(ImageTest, PointerOverTransparentPartsStillReachesTheControl)
{
    // With the whole picture in the key colour nothing is painted at (20, 20), yet the point is
    // within the control's bounds.
    formats::Raster r = fixtures::solid(40, 30, 0xFFFFFFFFu, 0xFFFFFFFFu); // all key colour
    show(r);
    image->SetTransparent(true);
    int moves = 0;
    int formMoves = 0;
    image->OnMouseMove = [&](TObject *) { ++moves; };
    form->OnMouseMove = [&](TObject *) { ++formMoves; };
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseMove(form.get(), QPoint(20, 20));
    EXPECT_TRUE(testutil::waitUntil([&] { return moves == 1; }));
    EXPECT_EQ(formMoves, 0);
}

} // namespace
