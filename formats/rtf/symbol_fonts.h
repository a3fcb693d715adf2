#pragma once

// Text in the symbol fonts Windows documents use for bullets and signs:
// their codes stand for pictures of characters, not for the letters at
// those codes, and Word writes them as the private-use characters
// U+F020-U+F0FF. No Linux font draws those; the characters they picture
// are shown instead.

#include <string_view>

namespace formats::rtf {

enum class SymbolFont : unsigned char { None, Symbol, Wingdings };

// The symbol font a font table's family names, if any.
SymbolFont symbolFontNamed(std::string_view family);

// The character a code pictures in text of the given font: a symbol
// font's 0x20-0xFF, and U+F020-U+F0FF in any font; the code itself where
// the table has none.
char32_t symbolCharacter(SymbolFont font, char32_t code);

} // namespace formats::rtf
