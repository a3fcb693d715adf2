#include "formats/rtf/lexer.h"

#include <algorithm>
#include <cstdint>

namespace formats::rtf {

namespace {

bool isLetter(std::uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

int hexValue(std::uint8_t c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string_view Lexer::plainTextRun()
{
    const std::size_t start = pos_ - 1;
    while (pos_ < in_.size() && isPlainAscii(in_[pos_]))
        ++pos_;
    return { reinterpret_cast<const char *>(in_.data()) + start, pos_ - start };
}

Token Lexer::control()
{
    if (pos_ >= in_.size())
        return {}; // a backslash that ends the input
    const std::uint8_t first = in_[pos_];
    if (isLetter(first)) {
        const std::size_t start = pos_;
        while (pos_ < in_.size() && isLetter(in_[pos_]))
            ++pos_;
        const std::string_view name(reinterpret_cast<const char *>(in_.data()) + start, pos_ - start);

        std::optional<int> param;
        const bool negative = pos_ + 1 < in_.size() && in_[pos_] == '-' && isDigit(in_[pos_ + 1]);
        if (negative)
            ++pos_;
        if (pos_ < in_.size() && isDigit(in_[pos_])) {
            // Saturates: a parameter far out of range means the same as the
            // largest one, and never overflows.
            long long value = 0;
            while (pos_ < in_.size() && isDigit(in_[pos_])) {
                value = std::min(value * 10 + (in_[pos_] - '0'), 1LL << 32);
                ++pos_;
            }
            value = negative ? -value : value;
            param = static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
        }
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;

        if (name == "bin") {
            // The raw bytes are skipped in every destination: they may hold
            // braces and backslashes.
            const std::size_t n = param && *param > 0 ? static_cast<std::size_t>(*param) : 0;
            const std::size_t take = std::min(n, in_.size() - pos_);
            Token t = Token::of(Token::Binary);
            t.name = std::string_view(reinterpret_cast<const char *>(in_.data() + pos_), take);
            pos_ += take;
            return t;
        }
        return Token::word(name, param);
    }

    ++pos_;
    if (first == '\'') {
        int value = 0;
        int digits = 0;
        while (digits < 2 && pos_ < in_.size() && hexValue(in_[pos_]) >= 0) {
            value = value * 16 + hexValue(in_[pos_++]);
            ++digits;
        }
        return Token::of(Token::HexByte, digits > 0 ? std::optional(static_cast<std::uint8_t>(value)) : std::nullopt);
    }
    if (first == '\r' || first == '\n')
        return Token::word("par", std::nullopt);
    return Token::of(Token::Symbol, first);
}

} // namespace formats::rtf
