#pragma once

#include "formats/raster.h"

namespace formats {

// The picture scaled to width x height, each direction on its own (no
// aspect kept): area-averaged when shrinking, nearest-sample when growing.
// One pass over the source.
Raster scaleRaster(const Raster &source, int width, int height);

} // namespace formats
