#pragma once

// The brochure's built-in pictures, compiled into the program: the windows
// take them by name and decode the bytes with the toolkit's readers.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace assets {

enum class Asset { GradientBackground, RingEllipse, MoscowDisc, MoscowDiscLit, TownMarker, RegionMap, AppIcon };

struct AssetFile {
    std::string_view name; // "GradientBackground", ...
    std::string_view extension; // "bmp", "jpg" or "ico"
    std::span<const std::uint8_t> bytes;
};

// Always succeeds: every asset is built in.
AssetFile assetFile(Asset asset);

// The asset of that exact name, or nothing.
std::optional<Asset> assetByName(std::string_view name);

} // namespace assets
