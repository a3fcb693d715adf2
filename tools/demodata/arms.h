#pragma once

// The coats of arms of the demo data set: a shield in heraldic tinctures
// with one simple charge per town, and the bitmap layout each is stored in.

#include "formats/raster.h"
#include "tools/demodata/bitmap_variants.h"

namespace demodata {

inline constexpr int kArmsWidth = 120;
inline constexpr int kArmsHeight = 132;

// Town tag 1..13. Throws std::out_of_range for any other tag.
formats::Raster drawArms(int tag);

// The layout the arms of this tag are written in; the tags cycle through
// all variants so each one is exercised by real data.
BitmapVariant armsVariant(int tag);

} // namespace demodata
