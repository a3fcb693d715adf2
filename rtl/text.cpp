#include "rtl/text.h"

#include "rtl/exceptions.h"

#include <array>
#include <charconv>

namespace vcl {

namespace {

// Upper-case byte of every code-page byte.
constexpr std::array<unsigned char, 256> makeUpperTable()
{
    std::array<unsigned char, 256> t {};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = static_cast<unsigned char>(c - 'a' + 'A');
    for (int c = 0xE0; c <= 0xFF; ++c) // а..я -> А..Я
        t[c] = static_cast<unsigned char>(c - 0x20);
    constexpr std::pair<int, int> pairs[] = {
        { 0xB8, 0xA8 }, // ё Ё
        { 0x90, 0x80 }, // ђ Ђ
        { 0x83, 0x81 }, // ѓ Ѓ
        { 0x9A, 0x8A }, // љ Љ
        { 0x9C, 0x8C }, // њ Њ
        { 0x9D, 0x8D }, // ќ Ќ
        { 0x9E, 0x8E }, // ћ Ћ
        { 0x9F, 0x8F }, // џ Џ
        { 0xA2, 0xA1 }, // ў Ў
        { 0xBC, 0xA3 }, // ј Ј
        { 0xB4, 0xA5 }, // ґ Ґ
        { 0xBA, 0xAA }, // є Є
        { 0xBE, 0xBD }, // ѕ Ѕ
        { 0xB3, 0xB2 }, // і І
        { 0xBF, 0xAF }, // ї Ї
    };
    for (auto [lower, upper] : pairs)
        t[lower] = static_cast<unsigned char>(upper);
    return t;
}

constexpr auto kUpper = makeUpperTable();

} // namespace

std::string AnsiUpperCase(std::string_view text)
{
    std::string out(text);
    for (auto &ch : out)
        ch = static_cast<char>(kUpper[static_cast<unsigned char>(ch)]);
    return out;
}

int StrToInt(const std::string &text)
{
    int value = 0;
    const char *first = text.data();
    const char *last = first + text.size();
    if (first != last && *first == '+')
        ++first; // from_chars takes '-' only
    const auto [end, ec] = std::from_chars(first, last, value);
    if (text.empty() || first == last || ec != std::errc() || end != last || (*first == '-' && text[0] == '+'))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}

std::string IntToStr(int value)
{
    return std::to_string(value);
}

} // namespace vcl
