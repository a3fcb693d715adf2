#pragma once

// Run-time text helpers: single-byte code-page 1251 text, its conversion to
// Unicode for display, the Windows upper-case mapping of that code page and
// decimal conversion.

#include <string>
#include <string_view>

namespace vcl {

// The Unicode character of one code-page 1251 byte.
char32_t cp1251ToUnicode(unsigned char byte);

// Appends one character to UTF-8 text.
void appendUtf8(std::string &out, char32_t c);

// Code-page 1251 text as UTF-8, and back; characters the code page lacks
// become '?'.
std::string cp1251ToUtf8(std::string_view text);
std::string utf8ToCp1251(std::string_view utf8);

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
