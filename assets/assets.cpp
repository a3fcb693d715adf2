#include "assets/assets.h"

#include "assets/embedded_files.h"

#include <array>
#include <cstdlib>

namespace assets {

namespace {

constexpr std::array<std::string_view, 7> kNames = {
    "GradientBackground",
    "RingEllipse",
    "MoscowDisc",
    "MoscowDiscLit",
    "TownMarker",
    "RegionMap",
    "AppIcon",
};

} // namespace

AssetFile assetFile(Asset asset)
{
    const auto index = static_cast<std::size_t>(asset);
    const std::string_view name = kNames.at(index);
    // Found by name, so the generator's order cannot mix the pictures up.
    for (std::size_t i = 0; i < detail::kEmbeddedFileCount; ++i) {
        const detail::EmbeddedFile &file = detail::kEmbeddedFiles[i];
        if (file.name == name)
            return { file.name, file.extension, { file.bytes, file.size } };
    }
    // The build generates every asset; a missing one is a broken build.
    std::abort();
}

std::optional<Asset> assetByName(std::string_view name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name)
            return static_cast<Asset>(i);
    }
    return std::nullopt;
}

} // namespace assets
