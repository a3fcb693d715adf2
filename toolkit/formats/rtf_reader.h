#pragma once

#include "formats/rich_text.h"

#include <optional>

namespace formats {

// Reads rich text. Nothing when the bytes are not rich text or break the
// reader's limits (the caller then falls back to plain text).
std::optional<RichDocument> readRtf(std::span<const std::uint8_t> bytes);

} // namespace formats
