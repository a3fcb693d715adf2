#pragma once

#include "formats/raster.h"

#include <cstdint>
#include <span>
#include <vector>

namespace formats {

// Every image of a Windows icon file, in file order, with their AND masks
// applied as alpha. Fails with EInvalidGraphic "Icon image is not valid".
std::vector<Raster> readIconImages(std::span<const std::uint8_t> bytes);

// The image a single picture control shows: the largest, most colourful.
Raster readIcon(std::span<const std::uint8_t> bytes);

} // namespace formats
