#pragma once

// A Windows icon file with one 32 x 32 image of 16 colours (4 bits a pixel,
// the standard palette) and its 1-bit transparency mask.

#include <array>
#include <cstdint>
#include <vector>

namespace assetgen {

inline constexpr int kIconSize = 32;

// Palette index per pixel, rows top-down; -1 is transparent.
using IconPixels = std::array<std::array<int, kIconSize>, kIconSize>;

// The standard 16 colours as 0xRRGGBB, in palette order.
extern const std::array<std::uint32_t, 16> kStandardPalette;

std::vector<std::uint8_t> writeIcon(const IconPixels &pixels);

} // namespace assetgen
