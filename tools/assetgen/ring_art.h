#pragma once

// The main window's pictures: the shared gradient background and the ring
// diagram's parts (ring, Moscow disc in both states, town marker). All are
// drawn from fixed numbers, so every build produces the same pixels.

#include "formats/raster.h"

namespace assetgen {

formats::Raster drawGradientBackground();
formats::Raster drawRingEllipse();
formats::Raster drawMoscowDisc();
formats::Raster drawMoscowDiscLit();
formats::Raster drawTownMarker();

} // namespace assetgen
