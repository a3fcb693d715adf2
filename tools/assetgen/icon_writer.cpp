#include "tools/assetgen/icon_writer.h"

#include "tools/imagewrite/image_writer.h"

namespace assetgen {

using imagewrite::put16;
using imagewrite::put32;

const std::array<std::uint32_t, 16> kStandardPalette = {
    0x000000,
    0x800000,
    0x008000,
    0x808000,
    0x000080,
    0x800080,
    0x008080,
    0xC0C0C0,
    0x808080,
    0xFF0000,
    0x00FF00,
    0xFFFF00,
    0x0000FF,
    0xFF00FF,
    0x00FFFF,
    0xFFFFFF,
};

std::vector<std::uint8_t> writeIcon(const IconPixels &pixels)
{
    constexpr std::uint32_t headerBytes = 40, paletteBytes = 16 * 4;
    constexpr std::uint32_t xorBytes = kIconSize * kIconSize / 2; // rows of 16 bytes: already 4-aligned
    constexpr std::uint32_t andBytes = kIconSize * 4; // 32 bits a row
    constexpr std::uint32_t imageBytes = headerBytes + paletteBytes + xorBytes + andBytes;
    constexpr std::uint32_t imageOffset = 6 + 16;

    std::vector<std::uint8_t> out;
    out.reserve(imageOffset + imageBytes);
    // Icon directory: reserved, type 1 (icon), one entry.
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    out.push_back(kIconSize);
    out.push_back(kIconSize);
    out.push_back(16); // colours
    out.push_back(0);
    put16(out, 1); // planes
    put16(out, 4); // bits a pixel
    put32(out, imageBytes);
    put32(out, imageOffset);

    // The image: a bitmap info header whose height counts the colour rows
    // and the mask rows together.
    put32(out, headerBytes);
    put32(out, kIconSize);
    put32(out, kIconSize * 2);
    put16(out, 1);
    put16(out, 4);
    put32(out, 0); // uncompressed
    put32(out, xorBytes + andBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (std::uint32_t c : kStandardPalette) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c >> 16));
        out.push_back(0);
    }
    // Colour rows bottom-up; transparent pixels are black under a set mask bit
    // so the screen shows through unchanged.
    for (int y = kIconSize - 1; y >= 0; --y) {
        for (int x = 0; x < kIconSize; x += 2) {
            const int hi = pixels[y][x] < 0 ? 0 : pixels[y][x];
            const int lo = pixels[y][x + 1] < 0 ? 0 : pixels[y][x + 1];
            out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
        }
    }
    for (int y = kIconSize - 1; y >= 0; --y) {
        for (int x = 0; x < kIconSize; x += 8) {
            std::uint8_t bits = 0;
            for (int i = 0; i < 8; ++i) {
                if (pixels[y][x + i] < 0)
                    bits |= static_cast<std::uint8_t>(0x80 >> i);
            }
            out.push_back(bits);
        }
    }
    return out;
}

} // namespace assetgen
