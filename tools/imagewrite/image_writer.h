#pragma once

// Writers of the picture files our generators make (built-in artwork and
// the demo data set). Input pixels are formats::Raster's 0xAARRGGBB, rows
// top-down; alpha is ignored.

#include "formats/raster.h"

#include <cstdint>
#include <string>
#include <vector>

namespace imagewrite {

// Appends a little-endian 16- or 32-bit value, as every Windows picture
// format stores its numbers.
void put16(std::vector<std::uint8_t> &out, std::uint32_t value);
void put32(std::vector<std::uint8_t> &out, std::uint32_t value);

// A classic 24-bit Windows bitmap: 14-byte file header, 40-byte info
// header, pixels at offset 54, rows bottom-up padded to four bytes.
std::vector<std::uint8_t> bmp24(const formats::Raster &image);

struct JpegOptions {
    int quality = 85;
    bool progressive = false;
    bool jfif = true; // JFIF header, YCbCr with chroma halved both ways
};

// A JPEG of three components (YCbCr 4:2:0 by default).
std::vector<std::uint8_t> jpeg(const formats::Raster &image, const JpegOptions &options = {});

// Writes bytes to a file, replacing it; throws std::runtime_error on failure.
void writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes);

} // namespace imagewrite
