/*
 * Paints panels off screen and compares single pixels with the colours expected of bevel rings,
 * face, children and labels. One parameterised test walks a table of outer and inner cuts, while
 * the plain tests cover defaults, corners, ring width, clipping, partial repaints and inherited
 * colour. Bounds, colours and cuts have to be set before the image is grabbed, since the checks
 * read that image and not the live panel.
 */
#include "tests/support/test_util.h"
#include "toolkit/label.h"
#include "toolkit/panel.h"

#include <gtest/gtest.h>

using namespace vcl;
using namespace testutil;

namespace {

// Has to differ from the highlight and shadow colours, or a missing ring could not be told from
// the face.
const TColor fill { 187, 253, 170 };

struct BevelCase {
    const char *name;
    TBevelCut outer;
    TBevelCut inner;
    // Expected colours of the left and right columns, ring 0 then ring 1,
    // halfway down.
    TColor left0, left1, right0, right1;
};

// Found by googletest through the argument's namespace, so a failing case is reported by its name
// and not as raw bytes.
void PrintTo(const BevelCase &c, std::ostream *os)
{
    *os << c.name;
}

class PanelBevel : public testing::TestWithParam<BevelCase> { };

TEST_P(PanelBevel, DrawsRingsFromTheEdgeInwardsAndFillsTheRest)
{
    const BevelCase &c = GetParam();
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 30, 20);
    panel.SetColor(fill);
    panel.SetBevelOuter(c.outer);
    panel.SetBevelInner(c.inner);
    const QImage image = grab(&panel);

    EXPECT_EQ(pixel(image, 0, 10), c.left0);
    EXPECT_EQ(pixel(image, 1, 10), c.left1);
    // Rings count inwards from each edge: at width 30, ring 0 on the right is column 29 and ring 1
    // is column 28.
    EXPECT_EQ(pixel(image, 29, 10), c.right0);
    EXPECT_EQ(pixel(image, 28, 10), c.right1);
    // Rows behave like columns: top like left, bottom like right.
    EXPECT_EQ(pixel(image, 15, 0), c.left0);
    EXPECT_EQ(pixel(image, 15, 19), c.right0);
    EXPECT_EQ(pixel(image, 15, 10), fill);
    // Two cuts of width 1 use up columns 0 and 1 at most, so column 2 is face in every case.
    EXPECT_EQ(pixel(image, 2, 10), fill);
}

const TColor hi = clr::BtnHighlight, sh = clr::BtnShadow;

// A raised cut is light on the left and dark on the right, a lowered one the reverse. Without an
// outer cut the inner one moves out to ring 0: LoweredInnerOnly expects shadow in column 0 and
// face already in column 1. The names become test names, so they must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cuts, PanelBevel,
    testing::Values(BevelCase { "RaisedByDefault", TBevelCut::bvRaised, TBevelCut::bvNone, hi, fill, sh, fill },
        BevelCase { "Lowered", TBevelCut::bvLowered, TBevelCut::bvNone, sh, fill, hi, fill },
        BevelCase { "LoweredOuterRaisedInner", TBevelCut::bvLowered, TBevelCut::bvRaised, sh, hi, hi, sh },
        BevelCase { "LoweredInnerOnly", TBevelCut::bvNone, TBevelCut::bvLowered, sh, fill, hi, fill },
        BevelCase { "LoweredBoth", TBevelCut::bvLowered, TBevelCut::bvLowered, sh, sh, hi, hi },
        BevelCase { "None", TBevelCut::bvNone, TBevelCut::bvNone, fill, fill, fill, fill }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Panel, DefaultsAreARaisedBevelOnButtonFace)
{
    TPanel panel(nullptr);
    EXPECT_EQ(panel.BevelOuter(), TBevelCut::bvRaised);
    EXPECT_EQ(panel.BevelInner(), TBevelCut::bvNone);
    EXPECT_EQ(panel.BevelWidth(), 1);
    EXPECT_EQ(panel.Color(), clr::BtnFace);
    EXPECT_TRUE(panel.isWindowed());
}

TEST(Panel, CornersFollowTheClassicFrame)
{
    // The top-right and bottom-left corners belong to the shadow side.
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 10, 10);
    const QImage image = grab(&panel);
    EXPECT_EQ(pixel(image, 0, 0), clr::BtnHighlight);
    EXPECT_EQ(pixel(image, 9, 0), clr::BtnShadow);
    EXPECT_EQ(pixel(image, 0, 9), clr::BtnShadow);
    EXPECT_EQ(pixel(image, 9, 9), clr::BtnShadow);
}

TEST(Panel, WiderBevelsDrawMoreRings)
{
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 20, 20);
    panel.SetColor(fill);
    // Only the outer cut is present, so both rings are its own: columns 0 and 1 are light, 18 and
    // 19 dark, and the face starts at column 2.
    panel.SetBevelWidth(2);
    const QImage image = grab(&panel);
    EXPECT_EQ(pixel(image, 1, 10), clr::BtnHighlight);
    EXPECT_EQ(pixel(image, 18, 10), clr::BtnShadow);
    EXPECT_EQ(pixel(image, 2, 10), fill);
}

TEST(Panel, ClipsItsChildren)
{
    TPanel host(nullptr);
    host.SetBounds(0, 0, 60, 60);
    host.SetBevelOuter(TBevelCut::bvNone);
    host.SetColor(clr::White);
    auto *frame = new TPanel(&host);
    frame->SetBounds(10, 10, 20, 20);
    frame->SetBevelOuter(TBevelCut::bvNone);
    frame->SetColor(clr::Red);
    auto *inner = new TPanel(frame);
    // In host coordinates this covers 15 to 34 both ways, while `frame` ends at 29. The points
    // (32, 20), (20, 32) and (34, 34) would therefore be blue without clipping, and (27, 27) is
    // blue with it.
    inner->SetBounds(5, 5, 20, 20); // pokes 5 px out of `frame`
    inner->SetBevelOuter(TBevelCut::bvNone);
    inner->SetColor(clr::Blue);

    const QImage image = grab(&host);
    EXPECT_EQ(pixel(image, 12, 12), clr::Red);
    EXPECT_EQ(pixel(image, 27, 27), clr::Blue);
    EXPECT_EQ(pixel(image, 32, 20), clr::White);
    EXPECT_EQ(pixel(image, 20, 32), clr::White);
    EXPECT_EQ(pixel(image, 34, 34), clr::White);
}

// A repaint of some parts of a panel, between opaque children, draws those
// parts exactly as the whole panel shows them: bevel rings included.
TEST(Panel, PartsRepaintedAsTheWholeShowsThem)
{
    TPanel host(nullptr);
    host.SetBounds(0, 0, 40, 30);
    host.SetColor(fill);
    host.SetBevelOuter(TBevelCut::bvLowered);
    host.SetBevelInner(TBevelCut::bvRaised);
    auto *child = new TPanel(&host);
    child->SetBounds(8, 6, 20, 14);
    child->SetColor(clr::Navy);
    const QImage whole = grab(&host);

    // The top and left strips cut through the bevel rings and the child's surroundings; the block
    // at (25, 15) takes in the child's bottom-right corner, which ends at (27, 19), and the host's
    // own.
    const QRegion parts = QRegion(0, 0, 40, 3) + QRegion(0, 0, 3, 30) + QRegion(25, 15, 15, 15);
    QImage repainted(whole.size(), QImage::Format_RGB32);
    // A colour the panel doesn't use: a pixel that should be repainted but is missed stays magenta
    // and fails the comparison.
    repainted.fill(Qt::magenta);
    host.render(&repainted, QPoint(), parts);
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            // Pixels outside the region are not compared, so the test says nothing about what
            // happens to them.
            if (parts.contains(QPoint(x, y))) {
                ASSERT_EQ(pixel(repainted, x, y), pixel(whole, x, y)) << "at " << x << "," << y;
            }
        }
}

TEST(Panel, ANewColourReachesLabelsWithoutTheirOwn)
{
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 40, 20);
    auto *label = new TLabel(&panel);
    label->SetBounds(2, 2, 30, 15);
    panel.SetColor(clr::SkyBlue);
    EXPECT_EQ(label->Color(), clr::SkyBlue);
    EXPECT_EQ(pixel(grab(&panel), 5, 5), clr::SkyBlue);
    // The second change shows that the label goes on following its panel and has not kept the
    // first colour it took over.
    panel.SetColor(clr::Navy);
    EXPECT_EQ(pixel(grab(&panel), 5, 5), clr::Navy);
}

} // namespace
