#include "tools/demodata/photo_scene.h"

#include "rtl/text.h"
#include "tools/demodata/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace demodata {

namespace {

// splitmix64: our own generator, because the standard distributions are
// not the same on every library.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull)
    {
    }
    // The state is a plain counter stepped by an odd constant, so it runs through all 2^64 values
    // before repeating; the shifts and multiplications only scramble the copy in z. Unsigned
    // overflow wraps and is intended.
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform(double lo = 0, double hi = 1)
    {
        // The top 53 bits times 2^-53 give a fraction in [0, 1) that a double holds exactly. A raw
        // value of 2^63 becomes 0.5, so uniform(0.6, 0.74) would return 0.67.
        return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1p-53;
    }
    // Gives 0 to n - 1; n must be positive, as zero would divide by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(double p) { return uniform() < p; }
    template <class T, std::size_t N> const T &pick(const std::array<T, N> &items) { return items[below(N)]; }

private:
    std::uint64_t state_;
};

// Keeps no state, so a pixel's value does not depend on the order in which pixels are visited. All
// arithmetic is unsigned and wraps.
std::uint32_t hash32(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    return h ^ (h >> 15);
}

// Smooth noise in [-1, 1] over cells of `cell` pixels.
double valueNoise(double x, double y, double cell, std::uint32_t seed)
{
    const double fx = x / cell, fy = y / cell;
    // Truncation equals rounding down only for coordinates of zero or more, so callers must not
    // pass negative ones; tx and ty then lie in [0, 1).
    const auto ix = static_cast<std::uint32_t>(fx), iy = static_cast<std::uint32_t>(fy);
    const double tx = fx - ix, ty = fy - iy;
    auto v = [&](std::uint32_t a, std::uint32_t b) { return (hash32(a, b, seed) & 0xFFFF) / 32767.5 - 1; };
    // Smoothstep weights: their slope is zero at both cell edges, so neighbouring cells join
    // without a visible crease. A tx of 0.25 becomes 0.156.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const double top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * sx;
    const double bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

enum class Light { Morning, Noon, Afternoon, Sunset, Overcast, Winter, Dusk };

// Filled by position in paletteFor, so a new or moved field means changing every row there. The
// sun colour is read only when sunVisible is set.
struct Palette {
    std::uint32_t skyTop, skyHorizon, ground, groundFar, hills, sun;
    double lightness; // multiplies the buildings' colours
    std::uint32_t tint;
    double tintAmount;
    bool sunVisible;
};

Palette paletteFor(Light light)
{
    switch (light) {
    case Light::Morning:
        return { rgb(110, 150, 205), rgb(245, 215, 180), rgb(90, 130, 60), rgb(130, 150, 90), rgb(120, 135, 150),
            rgb(255, 240, 200), 0.95, rgb(255, 220, 170), 0.12, true };
    case Light::Noon:
        return { rgb(40, 100, 200), rgb(170, 205, 240), rgb(80, 140, 50), rgb(120, 160, 80), rgb(100, 130, 140),
            rgb(255, 255, 235), 1.05, rgb(255, 255, 255), 0, false };
    case Light::Afternoon:
        return { rgb(60, 120, 210), rgb(200, 220, 235), rgb(110, 140, 55), rgb(150, 160, 90), rgb(110, 130, 135),
            rgb(255, 250, 220), 1.0, rgb(255, 235, 190), 0.08, false };
    case Light::Sunset:
        return { rgb(70, 80, 150), rgb(250, 160, 80), rgb(70, 80, 40), rgb(110, 90, 60), rgb(90, 70, 90),
            rgb(255, 200, 120), 0.8, rgb(255, 150, 70), 0.3, true };
    case Light::Overcast:
        return { rgb(140, 148, 160), rgb(200, 204, 208), rgb(85, 110, 70), rgb(120, 135, 110), rgb(130, 138, 145),
            rgb(230, 230, 230), 0.85, rgb(180, 185, 195), 0.15, false };
    case Light::Winter:
        return { rgb(120, 160, 210), rgb(225, 235, 245), rgb(235, 238, 245), rgb(215, 222, 235), rgb(160, 170, 185),
            rgb(255, 250, 235), 1.0, rgb(210, 225, 255), 0.1, false };
    case Light::Dusk:
        return { rgb(20, 30, 80), rgb(120, 90, 130), rgb(30, 40, 30), rgb(50, 55, 50), rgb(45, 45, 70),
            rgb(250, 180, 140), 0.55, rgb(90, 80, 150), 0.25, false };
    }
    // Reached only by a value outside the enum; Noon has its own case, so the recursion ends after
    // one step.
    return paletteFor(Light::Noon);
}

const std::array<std::uint32_t, 5> kWalls { rgb(236, 232, 220), rgb(226, 192, 120), rgb(214, 152, 138),
    rgb(172, 196, 214), rgb(236, 226, 196) };
// Entry 0 is also the colour of the crosses on domes and tent roofs, so replacing or reordering it
// recolours those too.
const std::array<std::uint32_t, 5> kDomes { rgb(224, 172, 48), rgb(40, 80, 160), rgb(40, 120, 80), rgb(172, 176, 186),
    rgb(48, 46, 56) };
const std::uint32_t kBrick = rgb(166, 64, 50);
const std::uint32_t kTentGreen = rgb(62, 112, 82);
const std::uint32_t kWindow = rgb(40, 36, 44);

// Paints one scene; all sizes are fractions of the picture's height.
class Painter {
public:
    // Holds references only: canvas, palette and generator must outlive the painter, and its draws
    // advance the caller's generator.
    Painter(Canvas &canvas, const Palette &palette, Random &random)
        : c_(canvas)
        , p_(palette)
        , r_(random)
    {
    }

    // Tint first, then brightness, so the tint is darkened along with the colour. The methods
    // below take raw colours and call this themselves, except cross, which expects one already
    // lit.
    std::uint32_t lit(std::uint32_t color) const { return scale(mix(color, p_.tint, p_.tintAmount), p_.lightness); }

    void cross(double cx, double baseY, double size, std::uint32_t color)
    {
        // Keeps the bars at least one pixel thick: a size of 10 would give 0.9 and is raised to 1.
        // Rows count downwards, so subtracting from baseY moves up.
        const double w = std::max(1.0, size * 0.09);
        c_.fillRect(cx - w / 2, baseY - size, cx + w / 2, baseY, color);
        c_.fillRect(cx - size * 0.28, baseY - size * 0.78, cx + size * 0.28, baseY - size * 0.78 + w, color);
        const std::array<Point, 4> slant { Point { cx - size * 0.2, baseY - size * 0.28 },
            Point { cx + size * 0.2, baseY - size * 0.42 }, Point { cx + size * 0.2, baseY - size * 0.42 + w },
            Point { cx - size * 0.2, baseY - size * 0.28 + w } };
        c_.fillPolygon(slant, color);
    }

    // An onion dome on a drum, crowned by a cross; returns nothing, the
    // caller knows the height it asked for.
    void domeOnDrum(
        double cx, double baseY, double drumW, double drumH, double domeR, std::uint32_t wall, std::uint32_t dome)
    {
        c_.fillRect(cx - drumW / 2, baseY - drumH, cx + drumW / 2, baseY, lit(wall), 1, -0.3);
        for (int i = -1; i <= 1; ++i) // narrow drum windows
            c_.fillRect(cx + i * drumW * 0.3 - drumW * 0.05, baseY - drumH * 0.75, cx + i * drumW * 0.3 + drumW * 0.05,
                baseY - drumH * 0.3, lit(kWindow));
        // The outline starts 0.1 domeR below the drum's top, so no sky shows between the two, and
        // ends 2.3 domeR above it.
        const double domeTop = baseY - drumH - domeR * 2.3;
        c_.fillProfile(
            cx, baseY - drumH + domeR * 0.1, domeTop,
            [domeR](double t) {
                // Half-width of the dome at t, from 0 at the foot to 1 at the tip: about 0.72
                // domeR at the foot, the full domeR at 0.38, zero at the tip. Both branches give
                // domeR at 0.38, so the outline has no step there; change that number in all its
                // places together.
                if (t < 0.38)
                    return domeR * std::sqrt(std::max(0.0, 1 - std::pow((t - 0.38) / 0.55, 2)));
                return domeR * std::pow(1 - (t - 0.38) / 0.62, 1.7);
            },
            lit(dome), -0.45);
        c_.fillEllipse(cx - domeR * 0.35, baseY - drumH - domeR * 0.85, domeR * 0.18, domeR * 0.3,
            lit(mix(dome, rgb(255, 255, 255), 0.5)), 0.5);
        // The foot of the cross is sunk slightly below the tip, where the dome has almost no
        // width, so that it does not appear to float.
        cross(cx, domeTop + domeR * 0.05, domeR * 1.3, lit(dome == kDomes[0] ? dome : kDomes[0]));
    }

    void tent(double cx, double baseY, double w, double height, std::uint32_t color)
    {
        const std::array<Point, 3> t { Point { cx - w / 2, baseY }, Point { cx + w / 2, baseY },
            Point { cx, baseY - height } };
        c_.fillPolygon(t, lit(color));
        // Darkens the right half with translucent black, so it must follow the full triangle.
        // Black needs no lit().
        const std::array<Point, 3> shade { Point { cx, baseY }, Point { cx + w / 2, baseY },
            Point { cx, baseY - height } };
        c_.fillPolygon(shade, rgb(0, 0, 0), 0.2);
    }

    void windows(double x0, double x1, double y0, double y1, int columns, int rows)
    {
        // Splits the area into equal cells with one window in the middle of each; columns and rows
        // must not be zero. An area 90 wide with 3 columns has centres at 15, 45 and 75, each
        // window 8.4 wide.
        const double cw = (x1 - x0) / columns, rh = (y1 - y0) / rows;
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j < rows; ++j) {
                const double wx = x0 + cw * (i + 0.5), wy = y0 + rh * (j + 0.5);
                c_.fillRect(wx - cw * 0.14, wy - rh * 0.25, wx + cw * 0.14, wy + rh * 0.3, lit(kWindow));
                // Both radii come from the cell's width, so the arched head stays round however
                // tall the cell is.
                c_.fillEllipse(wx, wy - rh * 0.25, cw * 0.14, cw * 0.14, lit(kWindow));
            }
    }

    // The scale s is not the full height: with s = 100 the drums start 80 above baseY, the central
    // dome ends at 142.5 and its cross at about 161.
    void church(double cx, double baseY, double s, bool fiveDomes)
    {
        const std::uint32_t wall = r_.pick(kWalls);
        const std::uint32_t dome = r_.pick(kDomes);
        const double w = s * 0.9, bodyH = s * 0.75;
        // apse on the east side
        c_.fillRect(cx + w / 2 - s * 0.05, baseY - bodyH * 0.7, cx + w / 2 + s * 0.18, baseY, lit(wall), 1, -0.45);
        c_.fillEllipse(cx + w / 2 + s * 0.06, baseY - bodyH * 0.7, s * 0.12, s * 0.08, lit(wall), 1, -0.45);
        c_.fillRect(cx - w / 2, baseY - bodyH, cx + w / 2, baseY, lit(wall), 1, -0.3);
        // Centres a third of the width apart with half-widths of a sixth fill the roof line
        // exactly. The lower halves merge into the body, which has the same colour.
        for (int i = 0; i < 3; ++i) // zakomary along the roof line
            c_.fillEllipse(cx - w / 3 + i * w / 3, baseY - bodyH, w / 6, s * 0.09, lit(wall), 1, -0.3);
        windows(cx - w / 2, cx + w / 2, baseY - bodyH * 0.85, baseY - bodyH * 0.2, 3, 2);
        // Lies above the body but below the tops of the 0.09 s arches, so the drums start inside
        // them and leave no gap.
        const double roof = baseY - bodyH - s * 0.05;
        // The flag adds two side domes, so three are painted; the central one comes last and
        // stands in front.
        if (fiveDomes) {
            for (int side : { -1, 1 })
                domeOnDrum(cx + side * w * 0.32, roof, s * 0.13, s * 0.18, s * 0.1, wall, dome);
        }
        domeOnDrum(cx, roof, s * 0.2, s * 0.28, s * 0.15, wall, dome);
    }

    void bellTower(double cx, double baseY, double s)
    {
        const std::uint32_t wall = r_.pick(kWalls);
        double y = baseY, w = s * 0.34;
        const int tiers = 3 + r_.below(2);
        for (int i = 0; i < tiers; ++i) {
            // Tiers shrink as they rise: 0.55, 0.32, 0.28 and, if there is a fourth, 0.24 of s.
            const double tierH = s * (i == 0 ? 0.55 : 0.36 - i * 0.04);
            c_.fillRect(cx - w / 2, y - tierH, cx + w / 2, y, lit(wall), 1, -0.35);
            windows(cx - w / 2, cx + w / 2, y - tierH * 0.9, y - tierH * 0.15, i == 0 ? 2 : 3, 1);
            c_.fillRect(cx - w * 0.56, y - tierH - s * 0.02, cx + w * 0.56, y - tierH, lit(scale(wall, 0.85)));
            // y moves to the top of the ledge just painted, which is where the next tier, or the
            // roof after the loop, has to stand.
            y -= tierH + s * 0.02;
            w *= 0.82;
        }
        if (r_.chance(0.5)) {
            tent(cx, y, w, s * 0.55, kTentGreen);
            // Uses the tent's own height, so the two 0.55 factors must change together or the
            // cross leaves the tip.
            cross(cx, y - s * 0.55, s * 0.14, lit(kDomes[0]));
        } else {
            domeOnDrum(cx, y, w * 0.6, s * 0.12, w * 0.45, wall, r_.pick(kDomes));
        }
    }

    void wall(double x0, double x1, double baseY, double height, std::uint32_t color, bool swallowtail)
    {
        c_.fillRect(x0, baseY - height, x1, baseY, lit(color));
        c_.fillRect(x0, baseY - height * 0.2, x1, baseY, rgb(0, 0, 0), 0.12);
        const double m = height * 0.22;
        // Merlons are m wide with gaps of 0.8 m, and the test drops one that would stick out past
        // x1. A height of 100 over 200 pixels gives m = 22 and five merlons, the last ending at
        // 180.4. The height must be positive, or x would never advance.
        for (double x = x0; x + m <= x1; x += m * 1.8) {
            if (swallowtail) {
                // Two points at 1.2 m with a notch at 0.7 m between them make the forked top.
                const std::array<Point, 5> merlon { Point { x, baseY - height }, Point { x, baseY - height - m * 1.2 },
                    Point { x + m / 2, baseY - height - m * 0.7 }, Point { x + m, baseY - height - m * 1.2 },
                    Point { x + m, baseY - height } };
                c_.fillPolygon(merlon, lit(color));
            } else {
                c_.fillRect(x, baseY - height - m * 0.6, x + m, baseY - height, lit(color));
            }
        }
    }

    void wallTower(double cx, double baseY, double s, std::uint32_t color, bool tall)
    {
        const double w = s * 0.32, towerH = s * (tall ? 0.9 : 0.6);
        c_.fillRect(cx - w / 2, baseY - towerH, cx + w / 2, baseY, lit(color), 1, -0.35);
        c_.fillRect(cx - w * 0.58, baseY - towerH - s * 0.04, cx + w * 0.58, baseY - towerH, lit(scale(color, 0.9)));
        windows(cx - w / 2, cx + w / 2, baseY - towerH * 0.8, baseY - towerH * 0.45, 1, 1);
        // The roof starts on top of the ledge, which brings a tall tower to 1.54 s and a low one
        // to 1.06 s, against 0.3 s for the wall.
        tent(cx, baseY - towerH - s * 0.04, w * 1.1, s * (tall ? 0.6 : 0.42), kTentGreen);
    }

    // Paints from back to front: churches, bell tower, wall, then wall towers. The churches stand
    // a little higher in the picture, as if farther away, and the wall covers their feet.
    void monastery(double cx, double baseY, double s, bool kremlin)
    {
        const double half = s * (1.4 + r_.uniform(0, 0.5));
        church(cx + r_.uniform(-0.3, 0.3) * s, baseY - s * 0.05, s * 0.95, r_.chance(0.7));
        if (r_.chance(0.6))
            church(cx + (r_.chance(0.5) ? -1 : 1) * s * 0.85, baseY - s * 0.02, s * 0.6, false);
        bellTower(cx - half * 0.7, baseY, s * 0.9);
        // A kremlin has a fixed colour and takes no draw here, so the two kinds differ in every
        // later random choice as well.
        const std::uint32_t color = kremlin ? kBrick : r_.pick(kWalls);
        wall(cx - half, cx + half, baseY, s * 0.3, color, kremlin);
        // The exact comparisons work because list and tests use the same literals; change them
        // together. A kremlin gets two tall towers, a monastery one.
        for (double t : { -1.0, -0.35, 0.35, 1.0 })
            wallTower(cx + t * half, baseY, s, color, t == 0.35 || (kremlin && t == -0.35));
    }

    void tree(double x, double baseY, double size, std::uint32_t leaves)
    {
        c_.fillRect(x - size * 0.05, baseY - size * 0.5, x + size * 0.05, baseY, lit(rgb(70, 50, 35)));
        // Five overlapping ellipses, each with its own shade, make an uneven crown. It can reach
        // 1.3 times size, since a centre may lie at full height.
        for (int i = 0; i < 5; ++i)
            c_.fillEllipse(x + r_.uniform(-0.25, 0.25) * size, baseY - size * r_.uniform(0.55, 1.0),
                size * r_.uniform(0.22, 0.35), size * r_.uniform(0.2, 0.3), lit(scale(leaves, r_.uniform(0.8, 1.15))),
                1, -0.25);
    }

private:
    Canvas &c_;
    const Palette &p_;
    Random &r_;
};

} // namespace

Subject subjectOf(const std::string &caption)
{
    // Caption and keyword are both brought to upper-case code page 1251, so neither letter case
    // nor the UTF-8 of the literals affects the match.
    const std::string text = vcl::AnsiUpperCase(caption);
    auto has
        = [&](const char *utf8) { return text.find(vcl::AnsiUpperCase(vcl::utf8ToCp1251(utf8))) != std::string::npos; };
    // The order decides when a caption holds several keywords: "Колокольня монастыря" is a bell
    // tower, not a monastery. An empty or unmatched caption ends as a church.
    if (has("колокольня"))
        return Subject::BellTower;
    if (has("кремль") || has("ансамбль") || has("ворота"))
        return Subject::Kremlin;
    // The first keyword is a stem, so inflected forms such as "монастыря" match too.
    if (has("монастыр") || has("лавра"))
        return Subject::Monastery;
    return Subject::Church;
}

PhotoSpec photoSpec(int index, const std::string &caption)
{
    static constexpr std::array<std::array<int, 2>, 6> kCamera { { { 2048, 1536 }, { 3000, 2000 }, { 4000, 3000 },
        { 2592, 1944 }, { 3264, 2448 }, { 2272, 1704 } } };
    static constexpr std::array<std::array<int, 2>, 6> kSmall { { { 640, 480 }, { 800, 600 }, { 1024, 768 },
        { 1152, 864 }, { 960, 720 }, { 720, 540 } } };
    PhotoSpec spec;
    spec.subject = subjectOf(caption);
    // The index must not be negative. Index 9 is a multiple of 3 and takes camera entry 3, 2592 x
    // 1944; index 10 takes small entry 4, 960 x 720.
    const auto &size = index % 3 == 0 ? kCamera[static_cast<std::size_t>(index / 3) % kCamera.size()]
                                      : kSmall[static_cast<std::size_t>(index) % kSmall.size()];
    spec.width = size[0];
    spec.height = size[1];
    spec.progressive = index % 2 == 1;
    return spec;
}

formats::Raster renderPhoto(int index, const PhotoSpec &spec)
{
    Random random(static_cast<std::uint64_t>(index) + 1);
    const int w = spec.width, h = spec.height;
    static constexpr std::array<Light, 9> kLights { Light::Morning, Light::Noon, Light::Afternoon, Light::Sunset,
        Light::Overcast, Light::Winter, Light::Noon, Light::Afternoon, Light::Dusk };
    // Stepping by 5 through 9 entries meets each one once in nine consecutive photos while keeping
    // neighbours from simply following the list. Index 0 gives entry 2, index 1 entry 7, index 2
    // entry 3. No draw is used.
    const Light light = kLights[static_cast<std::size_t>(index * 5 + 2) % kLights.size()];
    const Palette palette = paletteFor(light);
    const double horizon = h * random.uniform(0.6, 0.74);
    const bool river = random.chance(0.4);
    const auto seed = static_cast<std::uint32_t>(index * 7919 + 17);

    Canvas canvas(w, h, palette.skyTop);
    // Sky: a gradient that bends towards the horizon, with faint banding
    // broken up by noise so it does not posterise.
    for (int y = 0; y < static_cast<int>(horizon) + 1 && y < h; ++y) {
        // The exponent keeps the upper colour longer: halfway down, t is only about 0.33. The last
        // pass repeats this formula to recognise open sky, so the two must stay identical.
        const double t = std::pow(y / horizon, 1.6);
        const std::uint32_t row = mix(palette.skyTop, palette.skyHorizon, t);
        std::uint32_t *line = canvas.raster().pixels.data() + static_cast<std::size_t>(y) * w;
        std::fill(line, line + w, 0xFF000000u | row);
    }
    Painter painter(canvas, palette, random);
    // Drawn even when no sun is shown, so the light does not shift the draws at this point.
    const double sunX = w * random.uniform(0.1, 0.9);
    if (palette.sunVisible) {
        canvas.fillSoftEllipse(sunX, horizon * 0.75, h * 0.4, h * 0.3, palette.sun, 0.5);
        canvas.fillEllipse(sunX, horizon * 0.75, h * 0.035, h * 0.035, palette.sun);
    }
    // Overcast has a fixed count and skips the draw; other lights get 0 to 6 clouds.
    const int clouds = light == Light::Overcast ? 14 : random.below(7);
    for (int i = 0; i < clouds; ++i) {
        const double cx = random.uniform(-0.1, 1.1) * w, cy = random.uniform(0.05, 0.55) * horizon;
        const double size = h * random.uniform(0.06, 0.16);
        const std::uint32_t white = mix(rgb(255, 255, 255), palette.skyHorizon, light == Light::Dusk ? 0.6 : 0.15);
        for (int k = 0; k < 5; ++k)
            canvas.fillSoftEllipse(cx + random.uniform(-1.6, 1.6) * size, cy + random.uniform(-0.3, 0.3) * size,
                size * random.uniform(1.0, 1.8), size * random.uniform(0.4, 0.7), white, 0.55);
    }
    // Distant forest line on the horizon.
    std::vector<Point> hills { { 0, horizon + 2 } };
    // The noise runs over the sample number, not pixels, so the ridge keeps its shape at any
    // picture size. Its height stays between 0.015 and 0.055 of h, or 15 to 55 pixels for h =
    // 1000.
    for (int x = 0; x <= 40; ++x)
        hills.push_back({ w * x / 40.0, horizon - h * (0.015 + 0.02 * (valueNoise(x, 0, 3, seed) + 1)) });
    // The outline closes 2 pixels below the horizon; the ground painted next covers that overlap,
    // so no sky shows between them.
    hills.push_back({ static_cast<double>(w), horizon + 2 });
    canvas.fillPolygon(hills, palette.hills);

    // Ground with coarse texture; water in the foreground for river towns.
    const double waterTop = river ? horizon + (h - horizon) * random.uniform(0.35, 0.6) : h + 1.0;
    const double cell = std::max(3.0, h / 90.0);
    for (int y = std::max(0, static_cast<int>(horizon)); y < h; ++y) {
        std::uint32_t *line = canvas.raster().pixels.data() + static_cast<std::size_t>(y) * w;
        const double depth = (y - horizon) / (h - horizon);
        // Without a river waterTop is h + 1, which no row reaches.
        if (y >= waterTop) {
            const std::uint32_t water = scale(mix(palette.skyHorizon, palette.skyTop, 0.5 + 0.4 * depth), 0.8);
            for (int x = 0; x < w; ++x) {
                // Shrinking x by 0.15 stretches the ripples sideways: at h = 1536 a noise cell is
                // 17 pixels high but about 114 wide.
                const double ripple = valueNoise(x * 0.15, y, cell, seed + 5);
                line[x] = 0xFF000000u | scale(water, 1 + 0.12 * ripple);
            }
            continue;
        }
        const std::uint32_t base = mix(palette.groundFar, palette.ground, std::min(1.0, depth * 1.6));
        // Mixes a fine layer, whose cells grow from 0.6 to 1.6 of cell towards the viewer, with a
        // broad one. Each has weight one half, so n stays in [-1, 1] and brightness changes by at
        // most 16 percent.
        for (int x = 0; x < w; ++x) {
            const double n
                = valueNoise(x, y * 2.5, cell * (0.6 + depth), seed) * 0.5 + valueNoise(x, y, cell * 5, seed + 1) * 0.5;
            line[x] = 0xFF000000u | scale(base, 1 + 0.16 * n);
        }
    }

    // The subject stands on the horizon, placed by the rule of thirds or
    // in the middle.
    static constexpr std::array<double, 3> kPlaces { 0.36, 0.5, 0.64 };
    const double cx = w * random.pick(kPlaces) + random.uniform(-0.04, 0.04) * w;
    // Slightly below the horizon, so the buildings stand on the ground and cover the forest line
    // behind them.
    const double baseY = horizon + h * 0.02;
    switch (spec.subject) {
    case Subject::Church: {
        const double s = h * random.uniform(0.26, 0.38);
        if (random.chance(0.5))
            painter.bellTower(cx - s * 0.85, baseY, s * 0.9);
        painter.church(cx, baseY, s, random.chance(0.6));
        break;
    }
    case Subject::BellTower:
        painter.church(cx + h * 0.2, baseY, h * 0.2, false);
        painter.bellTower(cx, baseY, h * 0.3);
        break;
    case Subject::Monastery:
        // The scale is smaller than a single church's because the walls reach up to 1.9 s to each
        // side, almost half the picture's height at 0.26.
        painter.monastery(cx, baseY, h * random.uniform(0.2, 0.26), false);
        break;
    case Subject::Kremlin:
        painter.monastery(cx, baseY, h * random.uniform(0.2, 0.26), true);
        break;
    }
    static constexpr std::array<std::uint32_t, 4> kLeaves { 0x2E5A2A, 0x3C6E30, 0x4A6A24, 0xC08A2A };
    const std::uint32_t leaves = light == Light::Winter ? 0x3A4A3A : random.pick(kLeaves);
    const int trees = random.below(6);
    for (int i = 0; i < trees; ++i) {
        const double x = random.uniform(0, 1) * w;
        // A skipped tree has used one draw, for its position, and is not replaced, so fewer than
        // `trees` may appear.
        if (std::abs(x - cx) < h * 0.25)
            continue; // keep the subject in view
        painter.tree(x, baseY + h * random.uniform(0.0, 0.04), h * random.uniform(0.1, 0.2), leaves);
    }

    // Weathered plaster, brick and foliage: a mottled texture on everything
    // but the open sky, whose pixels still hold their row's colour. Then
    // sensor grain, in every channel separately as a camera's is.
    auto &pixels = canvas.raster().pixels;
    // Texture grows with the picture, but the minimum cells of 2 and 6 pixels keep it from turning
    // into single-pixel noise in small ones.
    const double fine = std::max(2.0, h / 320.0), coarse = std::max(6.0, h / 70.0);
    for (int y = 0; y < h; ++y) {
        std::uint32_t *line = pixels.data() + static_cast<std::size_t>(y) * w;
        // Below the horizon this is 0, which the opaque ground pixels cannot equal, so they are
        // all textured.
        const std::uint32_t sky
            = y < horizon ? 0xFF000000u | mix(palette.skyTop, palette.skyHorizon, std::pow(y / horizon, 1.6)) : 0;
        for (int x = 0; x < w; ++x) {
            // The comparison has to see the pixel before its grain is added, since grain would
            // make sky differ from its row's colour.
            if (line[x] != sky) {
                const double n = 0.05 * valueNoise(x, y, fine, seed + 3) + 0.03 * valueNoise(x, y, coarse, seed + 4);
                line[x] = 0xFF000000u | scale(line[x], 1 + n);
            }
            const std::uint32_t n = hash32(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed);
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                // Three hash bits per channel shift it by -3 to +4. The clamp keeps a result such
                // as 254 + 4 from carrying into the next channel.
                const int v = static_cast<int>((line[x] >> shift) & 0xFF) + static_cast<int>((n >> shift) & 7) - 3;
                out |= static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << shift;
            }
            line[x] = out;
        }
    }
    return canvas.take();
}

} // namespace demodata
