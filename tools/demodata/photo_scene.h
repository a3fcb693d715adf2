#pragma once

// The photos of the demo data set: painted views of a church, a monastery,
// a kremlin or a bell tower under a sky that changes with the time of day,
// with enough texture and grain to compress like camera pictures. Each
// photo is a fixed function of its index, so the set is the same on every
// run and every machine.

#include "formats/raster.h"

#include <string>

namespace demodata {

enum class Subject { Church, Monastery, Kremlin, BellTower };

struct PhotoSpec {
    int width = 0;
    int height = 0;
    bool progressive = false;
    Subject subject = Subject::Church;
};

// What the caption (code page 1251, as catalogued) names.
Subject subjectOf(const std::string &caption);

// Size and encoding of photo `index` (0..59): every third one at a camera
// size of 2 to 12 megapixels, the others between 0.3 and 1 megapixel;
// baseline and progressive alternate.
PhotoSpec photoSpec(int index, const std::string &caption);

formats::Raster renderPhoto(int index, const PhotoSpec &spec);

} // namespace demodata
