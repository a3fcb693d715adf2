#include "rtl/text.h"

#include "rtl/exceptions.h"

#include <array>
#include <charconv>

namespace vcl {

namespace {

// 0x80..0xFF of code page 1251. 0x98 is unassigned; Windows passes it
// through as the control character of the same value.
// clang-format off
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// clang-format on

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

char unicodeToCp1251(char32_t c)
{
    if (c < 0x80)
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighHalf.size(); ++i)
        if (kHighHalf[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t cp1251ToUnicode(unsigned char byte)
{
    return byte < 0x80 ? char32_t(byte) : char32_t(kHighHalf[byte - 0x80]);
}

std::string cp1251ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char b : text)
        appendUtf8(out, cp1251ToUnicode(b));
    return out;
}

std::string utf8ToCp1251(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = 0;
        int extra = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            out += '?';
            ++i;
            continue;
        }
        ++i;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++i) {
            if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        }
        out += ok ? unicodeToCp1251(c) : '?';
    }
    return out;
}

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
