#pragma once

#include "toolkit/formats/raster.h"

#include <cstdint>
#include <span>

namespace formats {

struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
};

// Reads the header only (at load time). Fails with EJPEG carrying the
// decoder's message code in the classic numbering, or with EOSError when
// the image would be too large to hold.
JpegHeader readJpegHeader(std::span<const std::uint8_t> bytes);

// Decodes the whole image at full size into opaque 32-bit pixels. `reuse`
// lends its pixel storage when it is large enough, so stepping through
// photos does not take fresh memory each time. Fails as readJpegHeader.
Raster decodeJpeg(std::span<const std::uint8_t> bytes, Raster reuse = {});

// The image decoded at full size, as decodeJpeg does, and scaled to width
// x height as scaleRaster does (the same pixels), a strip of rows at a
// time: the full-size image is never held, only the small result. Fails
// as decodeJpeg, or with EOSError when the target is too large to hold.
Raster decodeJpegScaled(std::span<const std::uint8_t> bytes, int width, int height);

// The classic (release 6a) number of a libjpeg-turbo message code.
int classicJpegMessageCode(int libjpegCode);

} // namespace formats
