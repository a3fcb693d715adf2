// The main window's pictures: the background gradient, the ring, the Moscow
// discs and the town marker, checked against the layout that places them.

#include "tests/assets/picture_helpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using assets::Asset;

namespace {

// The ring picture's place on the main window and its stroke middle.
constexpr int kRingLeft = 31, kRingTop = 60;
constexpr double kRingCx = 179, kRingCy = 59, kRingA = 175, kRingB = 55;
constexpr Rgb kRingRed { 204, 0, 0 };

// How much of the ring's red a pixel holds (the ring is red blended into white).
double ink(Rgb c)
{
    return (255 - c.g) / 255.0;
}

// The ink-weighted middle of the stroke in column x, in the upper or lower
// half of the ellipse; pixel (x, y) covers [x, x+1) x [y, y+1).
std::optional<double> strokeMiddle(const formats::Raster &ring, int x, bool upper)
{
    double sum = 0, weight = 0;
    const int y0 = upper ? 0 : int(kRingCy), y1 = upper ? int(kRingCy) : ring.height;
    for (int y = y0; y < y1; ++y) {
        const double w = ink(rgbAt(ring, x, y));
        sum += w * (y + 0.5);
        weight += w;
    }
    if (weight < 1.5)
        return std::nullopt;
    return sum / weight;
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Box inkedBox(const formats::Raster &p)
{
    Box box;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (rgbAt(p, x, y) != kWhite) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Mean position of the pixels that are not the white key.
std::pair<double, double> inkedCentre(const formats::Raster &p)
{
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (rgbAt(p, x, y) != kWhite) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    return { sx / n, sy / n };
}

int nearWhiteEdgePixels(const formats::Raster &p)
{
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Rgb c = rgbAt(p, x, y);
            n += c != kWhite && colourDistance(c, kWhite) <= 40;
        }
    return n;
}

} // namespace

TEST(GradientBackground, EveryColumnFollowsTheLinearRule)
{
    const formats::Raster g = decodeBitmapAsset(Asset::GradientBackground);
    ASSERT_EQ(g.width, 760);
    ASSERT_EQ(g.height, 392);
    int wrongColumns = 0;
    for (int x = 0; x < g.width; ++x) {
        auto level = [x](int left, int right) { return int(std::lround(left + (right - left) * x / 759.0)); };
        const Rgb expected { level(125, 81), level(247, 54), level(247, 218) };
        wrongColumns += rgbAt(g, x, 0) != expected;
    }
    EXPECT_EQ(wrongColumns, 0);
    EXPECT_EQ(rgbAt(g, 0, 0), (Rgb { 125, 247, 247 }));
    EXPECT_EQ(rgbAt(g, 759, 0), (Rgb { 81, 54, 218 }));
    EXPECT_LE(colourDistance(rgbAt(g, 379, 0), { 103, 150, 232 }), 2);
    EXPECT_LE(colourDistance(rgbAt(g, 380, 0), { 103, 150, 232 }), 2);

    int differingRows = 0;
    for (int y = 1; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.pixel(x, y) != g.pixel(x, 0)) {
                ++differingRows;
                break;
            }
    EXPECT_EQ(differingRows, 0);
}

TEST(TransparentPictures, KeyColourIsPureWhite)
{
    for (Asset a : { Asset::RingEllipse, Asset::MoscowDisc, Asset::MoscowDiscLit, Asset::TownMarker }) {
        const formats::Raster p = decodeBitmapAsset(a);
        EXPECT_EQ(rgbAt(p, 0, p.height - 1), kWhite) << assets::assetFile(a).name;
        // Their anti-aliased edges must stay visible on a transparent control:
        // faint pixels exist, and they are not the key.
        EXPECT_GE(nearWhiteEdgePixels(p), 4) << assets::assetFile(a).name;
    }
}

TEST(RingEllipse, RedStrokeOnWhiteWithinItsExtent)
{
    const formats::Raster ring = decodeBitmapAsset(Asset::RingEllipse);
    const Box box = inkedBox(ring);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 355);
    EXPECT_GE(box.top, 2);
    EXPECT_LE(box.top, 3);
    EXPECT_EQ(box.bottom, 115);

    // Nothing but red blended into white: green equals blue, red follows.
    int foreign = 0;
    for (int y = 0; y < ring.height; ++y)
        for (int x = 0; x < ring.width; ++x) {
            const Rgb c = rgbAt(ring, x, y);
            const double expectedRed = 255 - (255 - 204) * ink(c);
            foreign += c.g != c.b || std::abs(c.r - expectedRed) > 1.0;
        }
    EXPECT_EQ(foreign, 0);

    // The stroke middle is solid red all round.
    for (int degrees = 0; degrees < 360; degrees += 10) {
        const double t = degrees * M_PI / 180;
        const int x = int(std::floor(kRingCx + kRingA * std::cos(t)));
        const int y = int(std::floor(kRingCy - kRingB * std::sin(t)));
        EXPECT_EQ(rgbAt(ring, x, y), kRingRed) << degrees << " degrees";
    }
}

TEST(RingEllipse, StrokeIsTwoSolidPixelsWithSoftEdges)
{
    const formats::Raster ring = decodeBitmapAsset(Asset::RingEllipse);
    // Across the stroke where it runs straight along a row or a column: top,
    // bottom (column 179) and both ends (row 59).
    struct Cut {
        int x0, y0, dx, dy, steps;
    };
    for (Cut cut :
        { Cut { 179, 0, 0, 1, 12 }, Cut { 179, 105, 0, 1, 12 }, Cut { 0, 59, 1, 0, 10 }, Cut { 346, 59, 1, 0, 11 } }) {
        int solid = 0, soft = 0;
        for (int i = 0; i < cut.steps; ++i) {
            const Rgb c = rgbAt(ring, cut.x0 + i * cut.dx, cut.y0 + i * cut.dy);
            solid += c == kRingRed;
            soft += c != kRingRed && c != kWhite;
        }
        EXPECT_EQ(solid, 2) << "cut at " << cut.x0 << "," << cut.y0;
        EXPECT_GE(soft, 1) << "cut at " << cut.x0 << "," << cut.y0;
        EXPECT_LE(soft, 2) << "cut at " << cut.x0 << "," << cut.y0;
    }
}

TEST(RingEllipse, StrokeMiddleFollowsTheLayoutEllipse)
{
    const formats::Raster ring = decodeBitmapAsset(Asset::RingEllipse);
    double worst = 0;
    for (int x = 20; x <= 337; ++x) {
        const double u = (x + 0.5 - kRingCx) / kRingA;
        const double half = kRingB * std::sqrt(1 - u * u);
        for (bool upper : { true, false }) {
            const auto middle = strokeMiddle(ring, x, upper);
            ASSERT_TRUE(middle) << "column " << x;
            worst = std::max(worst, std::abs(*middle - (upper ? kRingCy - half : kRingCy + half)));
        }
    }
    EXPECT_LT(worst, 0.35);
}

TEST(RingEllipse, EveryTownMarkerSitsOnTheStroke)
{
    // Marker controls (left, top) on the main window; the disc centre is at
    // left + 10, top + 9.5.
    const int markers[13][2] = { { 76, 149 }, { 118, 161 }, { 166, 165 }, { 216, 165 }, { 273, 160 }, { 325, 148 },
        { 367, 128 }, { 359, 85 }, { 306, 65 }, { 254, 57 }, { 195, 56 }, { 135, 58 }, { 77, 71 } };
    const formats::Raster ring = decodeBitmapAsset(Asset::RingEllipse);
    for (int i = 0; i < 13; ++i) {
        const double cx = markers[i][0] + 10.0 - kRingLeft, cy = markers[i][1] + 9.5 - kRingTop;
        double nearest = 1e9;
        for (int x = int(cx) - 6; x <= int(cx) + 6; ++x) {
            if (x < 0 || x >= ring.width)
                continue;
            for (bool upper : { true, false })
                if (const auto middle = strokeMiddle(ring, x, upper))
                    nearest = std::min(nearest, std::hypot(x + 0.5 - cx, *middle - cy));
        }
        EXPECT_LE(nearest, 3.0) << "marker of tag " << i + 1;
    }
}

namespace {

struct DiscCase {
    Asset asset;
    int controlLeft, controlTop;
    Rgb fill;
};

const DiscCase kDiscs[] = {
    { Asset::MoscowDisc, 26, 96, { 51, 51, 153 } },
    { Asset::MoscowDiscLit, 27, 97, { 51, 255, 255 } },
};

} // namespace

TEST(MoscowDiscs, ConcentricOnTheWindowWithFillAndRim)
{
    for (const DiscCase &d : kDiscs) {
        SCOPED_TRACE(assets::assetFile(d.asset).name);
        const formats::Raster disc = decodeBitmapAsset(d.asset);
        const auto [cx, cy] = inkedCentre(disc);
        EXPECT_LE(std::hypot(d.controlLeft + cx - 48.5, d.controlTop + cy - 118), 0.5);
        EXPECT_EQ(rgbAt(disc, int(cx), int(cy)), d.fill);
        // Along the middle row from the left: pale edge, then the purple rim,
        // then the fill.
        const Box box = inkedBox(disc);
        const int row = int(cy);
        int rim = 0;
        for (int x = box.left; x < box.left + 6; ++x)
            rim += rgbAt(disc, x, row) == Rgb { 102, 0, 102 };
        EXPECT_GE(rim, 2);
        EXPECT_LE(rim, 3);
        const int across = box.right - box.left + 1;
        EXPECT_GE(across, 39);
        EXPECT_LE(across, 41);
    }
}

TEST(MoscowDiscs, LitDiscHidesBehindTheRestingOneAndFitsItsControl)
{
    const formats::Raster resting = decodeBitmapAsset(Asset::MoscowDisc);
    const formats::Raster lit = decodeBitmapAsset(Asset::MoscowDiscLit);
    // The lit picture lies about a pixel further up-left in its picture.
    const auto [rx, ry] = inkedCentre(resting);
    const auto [lx, ly] = inkedCentre(lit);
    EXPECT_GT(rx - lx, 0.5);
    EXPECT_LT(rx - lx, 1.5);
    EXPECT_GT(ry - ly, 0.2);
    EXPECT_LT(ry - ly, 1.5);

    // The lit control (27,97; 44 x 41) shows the whole lit disc.
    const Box box = inkedBox(lit);
    EXPECT_LT(box.right, 44);
    EXPECT_LT(box.bottom, 41);

    // Resting in front: no lit pixel shows around it. Lit in front: the
    // resting rim peeks out, more at the top than at the bottom and more on
    // the right than on the left.
    int uncovered = 0, top = 0, bottom = 0, left = 0, right = 0;
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 45; ++x) {
            // Window point (27 + x, 97 + y) is resting-picture pixel (x + 1, y + 1).
            const bool litInk = rgbAt(lit, x, y) != kWhite;
            const bool restingInk = x + 1 < 45 && y + 1 < 45 && rgbAt(resting, x + 1, y + 1) != kWhite;
            uncovered += litInk && !restingInk;
            if (restingInk && !litInk) {
                (y + 0.5 < ly ? top : bottom) += 1;
                (x + 0.5 < lx ? left : right) += 1;
            }
        }
    EXPECT_EQ(uncovered, 0);
    EXPECT_GT(top, bottom);
    EXPECT_GT(right, left);
}

TEST(TownMarker, GreenDiscWithDarkRimAndWhiteMargins)
{
    const formats::Raster m = decodeBitmapAsset(Asset::TownMarker);
    ASSERT_EQ(m.width, 21);
    ASSERT_EQ(m.height, 20);
    const Box box = inkedBox(m);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 18);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.bottom, 17);
    // The control shows 20 x 20 and loses only white; the margins are white.
    for (int y = 0; y < 20; ++y)
        for (int x = 19; x < 21; ++x)
            EXPECT_EQ(rgbAt(m, x, y), kWhite) << x << "," << y;
    for (int y = 18; y < 20; ++y)
        for (int x = 0; x < 21; ++x)
            EXPECT_EQ(rgbAt(m, x, y), kWhite) << x << "," << y;

    const auto [cx, cy] = inkedCentre(m);
    EXPECT_NEAR(cx, 10, 0.25);
    EXPECT_NEAR(cy, 9.5, 0.25);
    EXPECT_EQ(rgbAt(m, 10, 9), (Rgb { 0, 255, 51 }));
    EXPECT_LE(colourDistance(rgbAt(m, 1, 9), { 102, 51, 0 }), 25);
    EXPECT_LE(colourDistance(rgbAt(m, 10, 1), { 102, 51, 0 }), 25);
}
