#include "layout.h"

#include "assets/assets.h"
#include "image.h"

namespace ui {

void showAsset(vcl::TImage *image, assets::Asset asset)
{
    const assets::AssetFile file = assets::assetFile(asset);
    image->Picture().LoadFromMemory(file.bytes, file.extension);
}

} // namespace ui
