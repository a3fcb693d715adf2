#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

// The program icon: a cluster of tall buildings on a transparent ground, as
// a complete .ico file.
std::vector<std::uint8_t> makeAppIcon();

} // namespace assetgen
