#pragma once

// What a description's bytes say of how it was saved, for the warnings of
// a description that loads but shows garbled.

#include <cstdint>
#include <span>
#include <string>

namespace datacheck {

// How a plain-text description is encoded, where that is not cp1251: by
// its byte-order mark, its UTF-8 or UTF-16 form, or (for single-byte text)
// by which Cyrillic code page makes the likeliest Russian of it.
enum class TextEncoding { Cp1251, Utf8, Utf8Bom, Utf16Bom, Utf16, Koi8r, Cp866, MacCyrillic };
TextEncoding textEncoding(std::span<const std::uint8_t> bytes);

// The first words of the text where it shows garbled: as the box shows
// them (cp1251), and as they read in `encoding`; UTF-8 both, and empty
// where the text has no letters outside ASCII.
struct GarbledWords {
    std::string shown;
    std::string meant;
};
GarbledWords garbledWords(std::span<const std::uint8_t> bytes, TextEncoding encoding);

// Whether the bytes look meant as rich text ("{\rtf" after a byte-order
// mark or blanks) though the rich-text reader does not take them.
bool richTextShownAsPlain(std::span<const std::uint8_t> bytes);

} // namespace datacheck
