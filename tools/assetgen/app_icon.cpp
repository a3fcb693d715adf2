#include "tools/assetgen/app_icon.h"

#include "tools/assetgen/icon_writer.h"

namespace assetgen {

namespace {

// Standard palette indices.
constexpr int kBlack = 0, kNavy = 4, kSilver = 7, kGrey = 8, kYellow = 11, kBlue = 12, kWhite = 15;
constexpr int kClear = -1;

class Sketch {
public:
    Sketch()
    {
        for (auto &row : pixels)
            row.fill(kClear);
    }

    void set(int x, int y, int c)
    {
        if (x >= 0 && x < kIconSize && y >= 0 && y < kIconSize)
            pixels[y][x] = c;
    }

    void fill(int x0, int y0, int x1, int y1, int c)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y, c);
    }

    // A filled box with a one-pixel outline of another colour.
    void box(int x0, int y0, int x1, int y1, int fillColour, int edge)
    {
        fill(x0, y0, x1, y1, edge);
        fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, fillColour);
    }

    IconPixels pixels;
};

} // namespace

std::vector<std::uint8_t> makeAppIcon()
{
    Sketch s;

    // Behind, on the right: a white tower outlined in navy, crowned by a spire.
    s.box(19, 8, 28, 31, kWhite, kNavy);
    for (int y = 10; y <= 18; y += 3)
        for (int x = 21; x <= 26; x += 2)
            s.set(x, y, kNavy);
    const int spire[][2]
        = { { 23, 24 }, { 23, 24 }, { 23, 24 }, { 22, 25 }, { 22, 25 }, { 21, 26 }, { 20, 27 }, { 19, 28 } };
    for (int i = 0; i < 8; ++i) {
        const int y = i;
        s.fill(spire[i][0], y, spire[i][1], y, kNavy);
        if (i >= 3 && i < 7)
            s.fill(spire[i][0] + 1, y, spire[i][1] - 1, y, kWhite);
    }

    // Left: a light-grey tower with a grid of blue windows.
    s.box(1, 9, 9, 31, kSilver, kGrey);
    for (int y = 11; y <= 28; y += 3) {
        s.fill(3, y, 4, y + 1, kBlue);
        s.fill(6, y, 7, y + 1, kBlue);
    }

    // Middle, tallest: a fine navy and grey check.
    for (int y = 3; y <= 31; ++y)
        for (int x = 10; x <= 18; ++x)
            s.set(x, y, (x + y) % 2 ? kNavy : kGrey);
    s.fill(10, 3, 18, 3, kBlack);
    s.fill(14, 1, 14, 2, kBlack);

    // Lower right, in front: a low light-grey building with dark windows.
    s.box(19, 21, 30, 31, kSilver, kGrey);
    for (int y : { 23, 27 })
        for (int x : { 21, 24, 27 })
            s.fill(x, y, x + 1, y + 1, kBlack);

    // The lit entrance at the foot of the middle tower.
    s.fill(13, 28, 15, 31, kYellow);

    return writeIcon(s.pixels);
}

} // namespace assetgen
