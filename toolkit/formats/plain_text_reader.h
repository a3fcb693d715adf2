#pragma once

#include "formats/rich_text.h"

#include <optional>

namespace formats {

// Reads plain code-page 1251 text: CR LF, a lone LF and a lone CR each end
// a line; no format is set. Nothing when the bytes are not text.
std::optional<RichDocument> readPlainText(std::span<const std::uint8_t> bytes);

} // namespace formats
