#include "rtl/text_codec.h"

namespace vcl {

namespace {

// 0x80..0xFF of code page 1251. 0x98 is unassigned; Windows passes it
// through as the control character of the same value.
// clang-format off
constexpr CodePage kWindows1251(1251, {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
});

// 0x80..0x9F of code page 1252, then Latin-1 itself. The five unassigned
// bytes pass through as the control characters of the same value, as
// Windows does.
constexpr CodePage kWindows1252(1252, {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
});
// clang-format on

constexpr const CodePage *kPages[] = { &kWindows1251, &kWindows1252 };

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

} // namespace

const CodePage &CodePage::windows1251()
{
    return kWindows1251;
}

const CodePage &CodePage::windows1252()
{
    return kWindows1252;
}

const CodePage *CodePage::find(int number)
{
    for (const CodePage *page : kPages)
        if (page->number() == number)
            return page;
    return nullptr;
}

std::optional<char> CodePage::fromUnicode(char32_t c) const
{
    if (c < 0x80)
        return static_cast<char>(c);
    for (std::size_t i = 0; i < highHalf_.size(); ++i)
        if (highHalf_[i] == c)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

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

std::optional<char32_t> nextUtf8(std::string_view utf8, std::size_t &pos)
{
    const auto lead = static_cast<unsigned char>(utf8[pos++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t c = 0;
    char32_t lowest = 0; // a shorter sequence spells anything below
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
        lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
        lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
        lowest = 0x10000;
    } else {
        return std::nullopt; // a continuation byte, or no lead byte at all
    }
    for (int k = 0; k < extra; ++k) {
        if (pos >= utf8.size() || !isContinuation(static_cast<unsigned char>(utf8[pos])))
            return std::nullopt; // the byte that broke the sequence starts the next
        c = (c << 6) | (static_cast<unsigned char>(utf8[pos++]) & 0x3F);
    }
    // Overlong forms and surrogates are no characters: taking them would let
    // one text spell another.
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        return std::nullopt;
    return c;
}

std::string toUtf8(std::string_view bytes, const CodePage &page)
{
    std::string out;
    std::size_t size = 0;
    for (const char b : bytes)
        size += static_cast<unsigned char>(b) < 0x80 ? 1 : 3;
    out.reserve(size);
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t ascii = i;
        while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80)
            ++ascii;
        out.append(bytes.substr(i, ascii - i));
        if (ascii < bytes.size())
            appendUtf8(out, page.toUnicode(static_cast<unsigned char>(bytes[ascii++])));
        i = ascii;
    }
    return out;
}

std::optional<std::u16string> toUtf16(std::string_view bytes, const CodePage &page)
{
    std::u16string units;
    units.reserve(bytes.size());
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        if (!page.assigns(byte))
            return std::nullopt;
        units += static_cast<char16_t>(page.toUnicode(byte)); // every page lies in the first plane
    }
    return units;
}

std::string fromUtf8(std::string_view utf8, const CodePage &page, char replacement)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> c = nextUtf8(utf8, i);
        const std::optional<char> byte = c ? page.fromUnicode(*c) : std::nullopt;
        out += byte.value_or(replacement);
    }
    return out;
}

std::string fromUtf16(std::u16string_view units, const CodePage &page, char replacement)
{
    std::string out;
    out.reserve(units.size());
    Utf16Joiner joiner;
    const auto sink = [&](char32_t c) { out += page.fromUnicode(c).value_or(replacement); };
    for (const char16_t unit : units)
        joiner.put(unit, sink);
    joiner.end(sink);
    return out;
}

std::string utf16ToUtf8(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size());
    Utf16Joiner joiner;
    const auto sink = [&](char32_t c) { appendUtf8(out, c); };
    for (const char16_t unit : units)
        joiner.put(unit, sink);
    joiner.end(sink);
    return out;
}

std::u16string utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = nextUtf8(utf8, i).value_or(kReplacementCharacter);
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

} // namespace vcl
