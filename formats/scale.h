#pragma once

#include "formats/raster.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace formats {

// The picture scaled to width x height, each direction on its own (no
// aspect kept): area-averaged when shrinking, exact in integers,
// nearest-sample when growing. One pass over the source; besides the
// result it holds what follows the target's size and the column sums of
// one source row (none for rows over a million pixels).
Raster scaleRaster(const Raster &source, int width, int height);

// The same scaling for a picture that arrives a row at a time, top to
// bottom, and is never held whole: a decoder hands over each strip of rows
// while it is still in the cache, and only the small result is kept. Gives
// exactly the pixels scaleRaster gives for the same rows.
class StreamScaler {
public:
    // Throws EOSError when the target is too large to hold.
    StreamScaler(int sourceWidth, int sourceHeight, bool hasAlpha, int width, int height);
    ~StreamScaler();
    StreamScaler(const StreamScaler &) = delete;
    StreamScaler &operator=(const StreamScaler &) = delete;

    // The next `count` source rows of sourceWidth pixels, row r at rows + r *
    // stride (by default one after the other); they need not outlive the
    // call.
    void addRows(const std::uint32_t *rows, int count, std::size_t stride = 0);
    // The scaled picture; call once, after the last row.
    Raster take();

    struct Lines; // how rows are combined: shrinking or growing down

private:
    int sourceWidth_;
    Raster target_;
    std::unique_ptr<Lines> lines_;
};

} // namespace formats
