#pragma once

#include "toolkit/picture.h"

#include <cstdint>
#include <memory>
#include <span>

namespace formats {
struct Metafile;
}

namespace vcl {

// A Windows metafile (enhanced, or placeable Windows metafile). The whole
// file is read when loaded, so a bad one fails then and the shown picture
// stays; its drawing is played onto a transparent picture of its frame's
// size when first drawn.
class TMetafile : public TGraphic {
public:
    explicit TMetafile(std::span<const std::uint8_t> bytes);
    ~TMetafile() override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }

protected:
    std::shared_ptr<const formats::Raster> decode() override;
    // Drawn afresh at the size asked for: sharp at any size, and a large
    // frame shown small never takes its full-size memory. Fails with
    // EOSError (out of memory) when the drawing would ask more work of the
    // painter than a picture of that size allows.
    formats::Raster scaledPicture(int width, int height) override;

private:
    formats::Raster render(int width, int height) const;

    std::shared_ptr<const formats::Metafile> model_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace vcl
