#pragma once

// The one text converter: single-byte code pages, UTF-8 and UTF-16.
// Every reader and both platforms convert through it, so a byte means the
// same character wherever it is shown.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vcl {

// What a broken or unpaired piece of Unicode text becomes.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// A single-byte code page (Windows, DOS or Mac, by its Windows number):
// 0x00..0x7F are ASCII, a table gives the
// character of each byte 0x80..0xFF. A page is added as one more table in
// text_codec.cpp; a byte the page leaves unassigned is 0 in its table.
class CodePage {
public:
    using HighHalf = std::array<char16_t, 128>;

    constexpr CodePage(int number, const HighHalf &highHalf)
        : number_(number)
        , highHalf_(highHalf)
    {
    }

    // The pages the readers know, and the page of a Windows code-page
    // number (nothing when there is no table for it).
    static const CodePage &windows1251();
    static const CodePage &windows1252();
    static const CodePage *find(int number);
    // KOI8-R, which find() does not give: the readers never decode by it.
    static const CodePage &koi8r();

    int number() const { return number_; }

    bool assigns(unsigned char byte) const { return byte < 0x80 || highHalf_[byte - 0x80] != 0; }
    // U+FFFD for a byte the page leaves unassigned.
    char32_t toUnicode(unsigned char byte) const
    {
        if (byte < 0x80)
            return byte;
        const char16_t c = highHalf_[byte - 0x80];
        return c != 0 ? char32_t(c) : kReplacementCharacter;
    }
    // Nothing for a character the page lacks.
    std::optional<char> fromUnicode(char32_t c) const;

private:
    int number_;
    HighHalf highHalf_;
};

// Appends one character to UTF-8 text.
void appendUtf8(std::string &out, char32_t c);

// The character of the UTF-8 sequence at `pos`, which moves past it; nothing
// for a broken sequence (a stray or missing continuation byte, a lead byte
// no sequence starts with), and `pos` then moves past the bytes it spoiled.
std::optional<char32_t> nextUtf8(std::string_view utf8, std::size_t &pos);

// Joins UTF-16 units into characters, for text whose units arrive one at a
// time. Each half of a surrogate pair that is not followed or preceded by
// its other half becomes U+FFFD.
class Utf16Joiner {
public:
    // Hands `sink` the characters `unit` completes: none for a high
    // surrogate, which waits for the unit after it.
    template <typename Sink> void put(char16_t unit, Sink &&sink)
    {
        if (unit >= 0xD800 && unit < 0xDC00) {
            end(sink);
            high_ = unit;
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            if (high_ == 0) {
                sink(kReplacementCharacter);
                return;
            }
            sink(0x10000 + ((char32_t(high_) - 0xD800) << 10) + (char32_t(unit) - 0xDC00));
            high_ = 0;
        } else {
            end(sink);
            sink(char32_t(unit));
        }
    }

    // Something other than a unit follows: a high surrogate still waiting
    // becomes U+FFFD.
    template <typename Sink> void end(Sink &&sink)
    {
        if (high_ == 0)
            return;
        high_ = 0;
        sink(kReplacementCharacter);
    }

private:
    char16_t high_ = 0;
};

// Code-page text as Unicode. Stretches of ASCII are copied whole: a plain
// text file is mostly such text, and may be tens of megabytes of it.
std::string toUtf8(std::string_view bytes, const CodePage &page);
// Nothing when the text holds a byte the page leaves unassigned.
std::optional<std::u16string> toUtf16(std::string_view bytes, const CodePage &page);

// Unicode as code-page text: a character the page lacks, a broken UTF-8
// sequence and an unpaired surrogate each become `replacement`.
std::string fromUtf8(std::string_view utf8, const CodePage &page, char replacement = '?');
std::string fromUtf16(std::u16string_view units, const CodePage &page, char replacement = '?');

// UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view units);
// UTF-8 as UTF-16, for the Windows API; a broken sequence becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);

// The domain's text is code-page 1251.
inline std::string cp1251ToUtf8(std::string_view text)
{
    return toUtf8(text, CodePage::windows1251());
}
inline std::string utf8ToCp1251(std::string_view utf8)
{
    return fromUtf8(utf8, CodePage::windows1251());
}

} // namespace vcl
