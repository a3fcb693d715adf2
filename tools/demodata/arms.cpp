#include "tools/demodata/arms.h"

#include "tools/demodata/canvas.h"

#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace demodata {

namespace {

// Tinctures as painted in town arms.
const std::uint32_t kArgent = rgb(238, 238, 238);
const std::uint32_t kOr = rgb(240, 188, 30);
const std::uint32_t kGules = rgb(200, 20, 40);
const std::uint32_t kAzure = rgb(20, 80, 170);
const std::uint32_t kVert = rgb(20, 125, 60);
const std::uint32_t kSable = rgb(24, 24, 24);
const std::uint32_t kBackground = rgb(255, 255, 255);
const std::uint32_t kOutline = rgb(60, 45, 20);

// A French shield: straight sides, a rounded base to a point.
std::vector<Point> shield(double inset)
{
    const double left = 8 + inset, right = 112 - inset, top = 8 + inset, shoulder = 84;
    const double tip = 124 - inset * 1.3;
    std::vector<Point> p { { left, top }, { right, top }, { right, shoulder } };
    for (int i = 1; i < 16; ++i) { // right half of the base
        const double a = i / 16.0 * std::numbers::pi / 2;
        p.push_back({ 60 + (right - 60) * std::cos(a), shoulder + (tip - shoulder) * std::sin(a) });
    }
    p.push_back({ 60, tip });
    for (int i = 15; i > 0; --i) {
        const double a = i / 16.0 * std::numbers::pi / 2;
        p.push_back({ 60 - (60 - left) * std::cos(a), shoulder + (tip - shoulder) * std::sin(a) });
    }
    p.push_back({ left, shoulder });
    return p;
}

void wavyBar(Canvas &c, double y, double thickness, std::uint32_t color)
{
    std::vector<Point> p;
    for (double x = 11; x <= 109; x += 2)
        p.push_back({ x, y + 3 * std::sin((x - 11) / 98 * 4 * std::numbers::pi) });
    for (double x = 109; x >= 11; x -= 2)
        p.push_back({ x, y + thickness + 3 * std::sin((x - 11) / 98 * 4 * std::numbers::pi) });
    c.fillPolygon(p, color);
}

void star(Canvas &c, double cx, double cy, double outer, std::uint32_t color)
{
    std::vector<Point> p;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? outer * 0.4 : outer;
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        p.push_back({ cx + r * std::cos(a), cy + r * std::sin(a) });
    }
    c.fillPolygon(p, color);
}

void fish(Canvas &c, double cx, double cy, double length, bool facingLeft, std::uint32_t color, std::uint32_t eye)
{
    const double dir = facingLeft ? -1 : 1;
    c.fillEllipse(cx, cy, length * 0.38, length * 0.14, color);
    const double tail = cx - dir * length * 0.36;
    const std::array<Point, 3> fin { Point { tail, cy }, Point { tail - dir * length * 0.2, cy - length * 0.14 },
        Point { tail - dir * length * 0.2, cy + length * 0.14 } };
    c.fillPolygon(fin, color);
    c.fillEllipse(cx + dir * length * 0.24, cy - length * 0.03, 2, 2, eye);
}

// Upright, looking to the dexter side, an axe held up on the sinister.
void bear(Canvas &c)
{
    c.fillRect(82, 22, 86, 96, kOr); // axe haft
    const std::array<Point, 4> blade { Point { 86, 24 }, Point { 102, 18 }, Point { 102, 42 }, Point { 86, 38 } };
    c.fillPolygon(blade, kOr);
    c.fillEllipse(58, 76, 20, 26, kSable); // body
    c.fillEllipse(54, 42, 12, 11, kSable); // head
    c.fillEllipse(46, 31, 5, 5, kSable); // ears
    c.fillEllipse(62, 31, 5, 5, kSable);
    c.fillEllipse(43, 46, 7, 5, kSable); // muzzle
    c.fillEllipse(51, 40, 1.5, 1.5, kArgent);
    const std::array<Point, 4> raised { Point { 66, 58 }, Point { 72, 64 }, Point { 87, 50 }, Point { 81, 44 } };
    c.fillPolygon(raised, kSable);
    c.fillEllipse(84, 47, 5, 5, kSable); // paw on the haft
    const std::array<Point, 4> lowered { Point { 42, 62 }, Point { 46, 69 }, Point { 34, 78 }, Point { 30, 71 } };
    c.fillPolygon(lowered, kSable);
    c.fillRect(46, 96, 54, 110, kSable); // legs
    c.fillRect(62, 96, 70, 110, kSable);
    c.fillEllipse(48, 110, 7, 3, kSable);
    c.fillEllipse(68, 110, 7, 3, kSable);
}

void stag(Canvas &c)
{
    c.fillEllipse(62, 74, 26, 13, kArgent);
    c.fillRect(42, 80, 47, 106, kArgent);
    c.fillRect(52, 82, 57, 106, kArgent);
    c.fillRect(68, 82, 73, 106, kArgent);
    c.fillRect(78, 80, 83, 106, kArgent);
    const std::array<Point, 4> neck { Point { 36, 70 }, Point { 46, 70 }, Point { 40, 46 }, Point { 30, 48 } };
    c.fillPolygon(neck, kArgent);
    c.fillEllipse(30, 46, 8, 6, kArgent);
    c.fillRect(32, 22, 35, 42, kArgent); // antlers
    c.fillRect(26, 26, 35, 29, kArgent);
    c.fillRect(32, 30, 42, 33, kArgent);
    c.fillRect(24, 20, 27, 29, kArgent);
    c.fillRect(40, 24, 43, 33, kArgent);
}

void crown(Canvas &c, double cx, double cy, double w, std::uint32_t color, std::uint32_t jewel)
{
    const double h = w * 0.6;
    const std::array<Point, 7> p { Point { cx - w / 2, cy + h / 2 }, Point { cx - w / 2, cy - h / 2 },
        Point { cx - w / 4, cy }, Point { cx, cy - h * 0.7 }, Point { cx + w / 4, cy },
        Point { cx + w / 2, cy - h / 2 }, Point { cx + w / 2, cy + h / 2 } };
    c.fillPolygon(p, color);
    c.fillRect(cx - w / 2, cy + h / 2, cx + w / 2, cy + h * 0.75, color);
    for (double x : { cx - w / 2, cx, cx + w / 2 })
        c.fillEllipse(x, x == cx ? cy - h * 0.75 : cy - h * 0.55, 4, 4, color);
    c.fillEllipse(cx, cy + h * 0.62, 4, 3, jewel);
}

void key(Canvas &c)
{
    c.fillEllipse(60, 38, 16, 16, kOr);
    c.fillEllipse(60, 38, 8, 8, kVert);
    c.fillRect(56, 52, 64, 104, kOr);
    c.fillRect(64, 84, 78, 91, kOr);
    c.fillRect(64, 96, 74, 103, kOr);
}

void tower(Canvas &c, std::uint32_t stone, std::uint32_t gate)
{
    c.fillRect(38, 46, 82, 104, stone);
    for (int i = 0; i < 4; ++i) // merlons
        c.fillRect(38 + i * 12.5, 36, 45 + i * 12.5, 46, stone);
    c.fillEllipse(60, 86, 9, 10, gate);
    c.fillRect(51, 86, 69, 104, gate);
    c.fillRect(56, 56, 64, 68, gate); // loophole
}

void goose(Canvas &c)
{
    c.fillEllipse(66, 80, 28, 15, kArgent);
    const std::array<Point, 3> tail { Point { 90, 74 }, Point { 104, 64 }, Point { 96, 84 } };
    c.fillPolygon(tail, kArgent);
    const std::array<Point, 4> neck { Point { 38, 78 }, Point { 50, 72 }, Point { 44, 42 }, Point { 36, 44 } };
    c.fillPolygon(neck, kArgent);
    c.fillEllipse(38, 40, 8, 6, kArgent);
    const std::array<Point, 3> beak { Point { 31, 37 }, Point { 18, 42 }, Point { 31, 43 } };
    c.fillPolygon(beak, kOr);
    c.fillRect(60, 93, 63, 106, kOr);
    c.fillRect(72, 93, 75, 106, kOr);
}

void saltire(Canvas &c, std::uint32_t color)
{
    const std::array<Point, 4> a { Point { 10, 16 }, Point { 22, 8 }, Point { 110, 104 }, Point { 98, 114 } };
    const std::array<Point, 4> b { Point { 110, 16 }, Point { 98, 8 }, Point { 10, 104 }, Point { 22, 114 } };
    c.fillPolygon(a, color);
    c.fillPolygon(b, color);
}

void church(Canvas &c)
{
    c.fillRect(40, 62, 80, 104, kArgent);
    c.fillRect(54, 50, 66, 62, kArgent); // drum
    c.fillProfile(
        60, 52, 26,
        [](double t) {
            return t < 0.4 ? 12 * std::sqrt(std::max(0.0, 1 - std::pow((t - 0.4) / 0.5, 2)))
                           : 12 * std::pow(1 - (t - 0.4) / 0.6, 1.5);
        },
        kOr);
    c.fillRect(59, 12, 61, 28, kOr); // cross
    c.fillRect(55, 16, 65, 18, kOr);
    c.fillEllipse(60, 82, 6, 7, kAzure);
    c.fillRect(54, 82, 66, 104, kAzure);
}

void bridge(Canvas &c)
{
    std::vector<Point> p { { 14, 40 }, { 106, 40 }, { 106, 78 } };
    for (int i = 0; i <= 20; ++i) {
        const double a = i / 20.0 * std::numbers::pi;
        p.push_back({ 60 + 30 * std::cos(a), 78 - 24 * std::sin(a) });
    }
    p.push_back({ 14, 78 });
    c.fillPolygon(p, kArgent);
    for (int i = 0; i < 6; ++i)
        c.fillRect(16 + i * 16, 32, 24 + i * 16, 40, kArgent);
    wavyBar(c, 88, 8, kArgent);
    wavyBar(c, 102, 6, kArgent);
}

} // namespace

BitmapVariant armsVariant(int tag)
{
    static constexpr std::array<BitmapVariant, 5> cycle { BitmapVariant::Rgb24BottomUp, BitmapVariant::Palette8,
        BitmapVariant::Rle8, BitmapVariant::Rgb24TopDown, BitmapVariant::Palette4 };
    return cycle[static_cast<std::size_t>(tag - 1) % cycle.size()];
}

formats::Raster drawArms(int tag)
{
    if (tag < 1 || tag > 13)
        throw std::out_of_range("town tag");
    struct Design {
        std::uint32_t field;
        void (*charge)(Canvas &);
    };
    const std::array<Design, 13> designs { {
        { kArgent, bear }, // Ярославль
        { kGules, [](Canvas &c) { c.fillRect(52, 20, 68, 104, kArgent), c.fillRect(22, 50, 98, 66, kArgent); } },
        { kGules, stag }, // Ростов
        { kOr, [](Canvas &c) { fish(c, 60, 46, 70, false, kAzure, kOr), fish(c, 60, 84, 70, true, kAzure, kOr); } },
        { kAzure,
            [](Canvas &c) { wavyBar(c, 40, 8, kArgent), wavyBar(c, 58, 8, kArgent), wavyBar(c, 76, 8, kArgent); } },
        { kVert, key }, // Александров
        { kAzure, [](Canvas &c) { tower(c, kArgent, kSable); } }, // Калязин
        { kAzure, [](Canvas &c) { star(c, 60, 62, 36, kOr); } }, // Суздаль
        { kGules, [](Canvas &c) { crown(c, 60, 60, 64, kOr, kAzure); } }, // Владимир
        { kVert, goose }, // Гусь-Хрустальный
        { kOr, [](Canvas &c) { saltire(c, kGules); } }, // Юрьев-Польский
        { kAzure, church }, // Сергиев Посад
        { kAzure, bridge }, // Рыбинск
    } };
    const Design &design = designs[static_cast<std::size_t>(tag - 1)];
    // The charge is painted on the open field and then cut to the shield,
    // so charges that run to the edges (bars, saltire) need no clipping.
    Canvas field(kArmsWidth, kArmsHeight, design.field);
    design.charge(field);
    Canvas mask(kArmsWidth, kArmsHeight, 0);
    mask.fillPolygon(shield(3), 0xFFFFFF);
    Canvas arms(kArmsWidth, kArmsHeight, kBackground);
    arms.fillPolygon(shield(0), kOutline);
    auto &out = arms.raster().pixels;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (mask.raster().pixels[i] & 0xFFFFFF)
            out[i] = field.raster().pixels[i];
    }
    return arms.take();
}

} // namespace demodata
