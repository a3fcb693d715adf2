#pragma once

// Run-time text helpers for the domain's single-byte code-page 1251 text:
// the Windows upper-case mapping of that code page and decimal conversion.
// Its conversion to and from Unicode (cp1251ToUtf8, utf8ToCp1251) is the
// text converter's, included here for every user of that text.

#include "rtl/text_codec.h"

#include <string>
#include <string_view>

namespace vcl {

// Upper-cases with the Windows mapping of code page 1251: ASCII, the
// Russian alphabet with ё, and the Serbian, Macedonian, Ukrainian and
// Belarusian letters of the page. Every other byte is left alone.
std::string AnsiUpperCase(std::string_view text);

// The integer the decimal text spells: optional leading blanks are not
// skipped, an optional sign, digits, nothing after them. Anything else, or
// a value outside int, fails with EConvertError "'%s' is not a valid
// integer value".
int StrToInt(const std::string &text);

// Plain decimal, as the counter writes its numbers.
std::string IntToStr(int value);

} // namespace vcl
