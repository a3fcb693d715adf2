#pragma once

#include "formats/byte_source.h"
#include "formats/raster.h"

#include <cstdint>
#include <span>

namespace formats {

// Reads a Windows bitmap file (the whole file, from its "BM" header).
// Zero bytes give an empty raster.
// Fails with EInvalidGraphic "Bitmap image is not valid" when malformed,
// EReadError "Stream read error" when its palette or pixels are cut short
// (the file size its header declares is not trusted), and
// EOSError (out of memory) when the picture is too large to create.
Raster readBitmap(std::span<const std::uint8_t> bytes);
// The same from a file read in pieces as the rows are decoded: the file is
// never held whole beside the pixels. Fails as above, or with the source's
// failures.
Raster readBitmap(const ByteSource &source);

// How a container holds a bitmap without its file header.
enum class DibKind {
    Picture, // as a bitmap file would after its file header
    // An icon's image: any header of 40 bytes or more, a height that counts
    // the AND mask below the colour rows (only the colour rows are read),
    // and 32-bit pixels whose fourth byte is alpha.
    IconImage,
};

// Reads a bare device-independent bitmap, as icons and metafiles hold
// them: `info` is the header with its masks and colour table, `bits` the
// pixel rows. Fails as readBitmap does.
Raster readDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits, DibKind kind = DibKind::Picture);

} // namespace formats
