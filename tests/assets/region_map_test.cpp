// The region map as the map window shows it: the town dots where the table
// puts them, the round bronze frame, salmon corners clear under "OK".

#include "tests/assets/picture_helpers.h"

#include <cmath>
#include <gtest/gtest.h>

using assets::Asset;

namespace {

constexpr Rgb kDot { 205, 55, 15 };
constexpr Rgb kBronze { 178, 128, 115 };
constexpr Rgb kSalmon { 255, 210, 196 };
constexpr Rgb kRoute { 250, 188, 88 };
constexpr Rgb kWater { 70, 135, 190 };

class RegionMap : public testing::Test {
protected:
    static void SetUpTestSuite() { map = new formats::Raster(decodeJpegAsset(Asset::RegionMap)); }
    static void TearDownTestSuite()
    {
        delete map;
        map = nullptr;
    }
    static Rgb at(int x, int y) { return rgbAt(*map, x, y); }

    // Pixels within the ring r0..r1 around pixel (cx, cy) close to a colour.
    static int countNear(int cx, int cy, double r0, double r1, Rgb colour, int tolerance)
    {
        int n = 0;
        for (int y = cy - int(r1) - 1; y <= cy + int(r1) + 1; ++y)
            for (int x = cx - int(r1) - 1; x <= cx + int(r1) + 1; ++x) {
                const double r = std::hypot(x - cx, y - cy);
                n += r >= r0 && r <= r1 && colourDistance(at(x, y), colour) <= tolerance;
            }
        return n;
    }

    static inline formats::Raster *map = nullptr;
};

struct Town {
    const char *name;
    int x, y;
};

const Town kTowns[] = {
    { "Rybinsk", 177, 51 },
    { "Kostroma", 312, 91 },
    { "Uglich", 144, 107 },
    { "Yaroslavl", 237, 113 },
    { "Kalyazin", 104, 143 },
    { "Rostov", 207, 154 },
    { "Ivanovo", 307, 187 },
    { "Pereslavl-Zalessky", 168, 203 },
    { "Yuryev-Polsky", 214, 242 },
    { "Alexandrov", 151, 246 },
    { "Suzdal", 264, 253 },
    { "Sergiev Posad", 113, 255 },
    { "Vladimir", 262, 290 },
    { "Moscow", 70, 317 },
    { "Gus-Khrustalny", 273, 367 },
};

} // namespace

TEST_F(RegionMap, TownDotsAtTheirCentres)
{
    ASSERT_EQ(map->width, 410);
    ASSERT_EQ(map->height, 418);
    for (const Town &t : kTowns) {
        EXPECT_LE(colourDistance(at(t.x, t.y), kDot), 40) << t.name << ": " << at(t.x, t.y);
        // About 7 pixels across: the whole 3 x 3 core is the dot's colour.
        EXPECT_GE(countNear(t.x, t.y, 0, 1.5, kDot, 50), 9) << t.name;
    }
}

TEST_F(RegionMap, RouteLinksEveryTownButYuryevPolsky)
{
    for (const Town &t : kTowns) {
        const int route = countNear(t.x, t.y, 6, 9, kRoute, 30);
        if (std::string_view(t.name) == "Yuryev-Polsky") {
            EXPECT_EQ(route, 0) << t.name;
        } else {
            EXPECT_GT(route, 8) << t.name;
        }
    }
}

TEST_F(RegionMap, BronzeRingAroundTheDisc)
{
    const double cx = 204, cy = 211.5, middle = 196;
    for (int degrees = 0; degrees < 360; degrees += 30) {
        const double t = degrees * M_PI / 180;
        const int x = int(std::floor(cx + middle * std::cos(t)));
        const int y = int(std::floor(cy - middle * std::sin(t)));
        EXPECT_LE(colourDistance(at(x, y), kBronze), 25) << degrees << " degrees: " << at(x, y);
    }
}

TEST_F(RegionMap, SalmonCornersAndNothingUnderTheOkButton)
{
    for (auto [x, y] : { std::pair { 3, 3 }, { 406, 3 }, { 3, 414 }, { 406, 414 } })
        EXPECT_LE(colourDistance(at(x, y), kSalmon), 12) << x << "," << y << ": " << at(x, y);
    // The map window's OK button covers picture columns 308 and up, rows 2
    // to 34: that corner lies wholly outside the disc.
    int other = 0;
    for (int y = 2; y <= 34; ++y)
        for (int x = 308; x < 410; ++x)
            other += colourDistance(at(x, y), kSalmon) > 12;
    EXPECT_EQ(other, 0);
}

TEST_F(RegionMap, WaterAndGround)
{
    // The Volga east of Kostroma, the Klyazma south of Vladimir, the lakes.
    EXPECT_GT(countNear(336, 104, 0, 4, kWater, 35), 4);
    EXPECT_GT(countNear(300, 304, 0, 4, kWater, 35), 4);
    EXPECT_GT(countNear(226, 171, 0, 4, kWater, 35), 20);
    EXPECT_GT(countNear(152, 193, 0, 4, kWater, 35), 20);
    // Pale beige ground in open country.
    for (auto [x, y] : { std::pair { 60, 210 }, { 350, 240 }, { 200, 390 } })
        EXPECT_LE(colourDistance(at(x, y), { 244, 236, 231 }), 12) << x << "," << y << ": " << at(x, y);
}
