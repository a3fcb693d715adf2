#pragma once

#include "toolkit/formats/raster.h"

#include <cstdint>
#include <span>

namespace formats {

// Reads a Windows bitmap file (the whole file, from its "BM" header).
// Zero bytes give an empty raster.
// Fails with EInvalidGraphic "Bitmap image is not valid" when malformed,
// EReadError "Stream read error" when shorter than its headers say, and
// EOSError (out of memory) when the picture is too large to create.
Raster readBitmap(std::span<const std::uint8_t> bytes);

} // namespace formats
