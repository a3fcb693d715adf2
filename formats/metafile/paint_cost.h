#pragma once

// The painting a metafile's commands ask for, in pixels touched, at the
// picture's own size (what the reader bounds) or at the size a painter
// draws it (what the player bounds before it starts), and the merging of a
// dense stroke's points into device pixels that keeps a wide pen's work in
// proportion to what it draws.

#include "formats/metafile/metafile_reader.h"

#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace formats {

struct PaintSize {
    double width = 0; // of the picture drawn, in its pixels
    double height = 0;
    double scaleX = 1; // those pixels per pixel of the model
    double scaleY = 1;
    // Charges each point of a stroke wider than a pixel for its join: the
    // painter's work on a dense line goes into its joins, not its length.
    bool joins = false;
};

// Roughly the pixels `c` makes the painter touch: its box within the
// picture when filled, its length times its width when stroked. `outline`
// stands for the points of its strokes when given (merged, see below).
double paintCost(
    const MetaCommand &c, const PaintSize &size, const std::vector<std::vector<MetaPoint>> *outline = nullptr);

// The painting a picture of this size may ask for: so many times its area,
// within a floor and a ceiling.
double paintBudget(const PaintSize &size);

// The pen width in the pixels drawn, as the player draws it: at least one
// pixel of the model, at most about the model's size.
double penWidthAt(const MetaCommand &c, const PaintSize &size);

// A line of picture points as polylines that a wide solid or dashed pen
// draws the same within a pixel: a point in the same device pixel as the
// one kept before it is left out, and, when `dropRepeats` (solid pens,
// where a stroke is the union of its segments), so is a segment between
// two device pixels already joined. The line's last point is kept. Gives
// nothing once what is kept would cost more than `maxWork` (paintCost's
// stroke part for a pen `pen` device pixels wide), so that a line that
// cannot be drawn is not merged to the end.
std::optional<std::vector<std::vector<MetaPoint>>> mergeToDevicePixels(std::span<const MetaPoint> line,
    const PaintSize &size, double pen, bool dropRepeats, double maxWork = std::numeric_limits<double>::infinity());

} // namespace formats
