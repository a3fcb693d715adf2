#pragma once

// Shared by the rich-text tests: bytes from text or from a fixture, and a
// terse way to spell an expected character format.

#include "formats/rich_text.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace rtftest {

inline std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return { reinterpret_cast<const std::uint8_t *>(text.data()), text.size() };
}

inline std::vector<std::uint8_t> fixture(const std::string &name)
{
    std::ifstream in(std::string(RTF_TEST_DATA) + "/" + name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

struct Fmt {
    formats::CharFormat f;
    Fmt &b()
    {
        f.bold = true;
        return *this;
    }
    Fmt &i()
    {
        f.italic = true;
        return *this;
    }
    Fmt &u()
    {
        f.underline = true;
        return *this;
    }
    Fmt &s()
    {
        f.strike = true;
        return *this;
    }
    Fmt &size(int halfPoints)
    {
        f.sizeHalfPoints = halfPoints;
        return *this;
    }
    Fmt &family(std::string name)
    {
        f.fontFamily = std::move(name);
        return *this;
    }
    Fmt &alternate(std::string name)
    {
        f.fontAlternate = std::move(name);
        return *this;
    }
    Fmt &color(std::uint32_t rgb)
    {
        f.color = rgb;
        return *this;
    }
    Fmt &back(std::uint32_t rgb)
    {
        f.background = rgb;
        return *this;
    }
    operator formats::CharFormat() const { return f; }
};

struct Piece {
    std::string text;
    formats::CharFormat format;
    bool operator==(const Piece &) const = default;
};

inline std::vector<Piece> runsOf(const formats::Paragraph &paragraph)
{
    std::vector<Piece> runs;
    for (const formats::TextRun &run : paragraph.runs)
        runs.push_back({ run.text, run.format });
    return runs;
}

} // namespace rtftest

namespace formats {
// Failure messages that name the format.
inline void PrintTo(const CharFormat &f, std::ostream *os)
{
    *os << "{b=" << f.bold << " i=" << f.italic << " u=" << f.underline << " s=" << f.strike
        << " size=" << (f.sizeHalfPoints ? std::to_string(*f.sizeHalfPoints) : "-")
        << " family=" << f.fontFamily.value_or("-") << " falt=" << f.fontAlternate.value_or("-")
        << " color=" << (f.color ? std::to_string(*f.color) : "-")
        << " back=" << (f.background ? std::to_string(*f.background) : "-") << "}";
}
} // namespace formats

namespace rtftest {
inline void PrintTo(const Piece &r, std::ostream *os)
{
    *os << '"' << r.text << "\" ";
    formats::PrintTo(r.format, os);
}
} // namespace rtftest
