#pragma once

#include "formats/rich_text.h"

#include <optional>

namespace formats {

// Reads plain code-page 1251 text: CR LF, a lone LF and a lone CR each end
// a line, so n line ends make n + 1 paragraphs; no format is set. Nothing
// when the bytes are not text (they hold a NUL byte) or the document would
// take more than kMaxDocumentBytes.
std::optional<RichDocument> readPlainText(std::span<const std::uint8_t> bytes);

} // namespace formats
