#pragma once

// What a description's bytes say of how it was saved, for the warnings of
// a description that loads but shows garbled.

#include <cstdint>
#include <span>

namespace datacheck {

// How a plain-text description is encoded, where that is not cp1251.
enum class TextEncoding { Cp1251, Utf8, Utf8Bom, Utf16Bom };
TextEncoding textEncoding(std::span<const std::uint8_t> bytes);

// Whether the bytes look meant as rich text ("{\rtf" after a byte-order
// mark or blanks) though the rich-text reader does not take them.
bool richTextShownAsPlain(std::span<const std::uint8_t> bytes);

} // namespace datacheck
