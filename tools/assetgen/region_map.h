#pragma once

// The map window's picture: the region's towns, water and tour routes in a
// round frame, 410 x 418 pixels. Drawn with Qt's painter, so a running
// QGuiApplication is required and the lettering depends on the fonts found.

#include "formats/raster.h"

class QString;

namespace assetgen {

// `boldFamily` and `plainFamily` name the families used for the town names
// and the water labels.
formats::Raster drawRegionMap(const QString &boldFamily, const QString &plainFamily);

} // namespace assetgen
