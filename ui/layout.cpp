#include "ui/layout.h"

#include "assets/assets.h"
#include "toolkit/image.h"

#include <map>
#include <memory>

namespace ui {

std::shared_ptr<vcl::TGraphic> assetGraphic(assets::Asset asset)
{
    // One picture of each built-in file serves every control that shows it
    // (the thirteen markers, the three backgrounds), with its keyed and
    // scaled images made once. A picture decodes when first drawn, so a
    // hidden window's pictures cost nothing until it shows.
    static std::map<assets::Asset, std::shared_ptr<vcl::TGraphic>> loaded;
    std::shared_ptr<vcl::TGraphic> &graphic = loaded[asset];
    if (!graphic) {
        const assets::AssetFile file = assets::assetFile(asset);
        graphic = vcl::makeBuiltInGraphic(file.bytes, file.extension);
    }
    return graphic;
}

void showAsset(vcl::TImage *image, assets::Asset asset)
{
    image->Picture().Assign(assetGraphic(asset));
}

} // namespace ui
