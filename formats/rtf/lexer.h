#pragma once

// Cuts rich text into its tokens: group braces, control words with their
// parameters, control symbols, \'hh bytes and the bytes of the text. Knows
// nothing of what a token means, except that \binN's raw bytes are no
// tokens at all but the data of one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace formats::rtf {

struct Token {
    enum Kind {
        End, // the input is used up
        OpenGroup,
        CloseGroup,
        LineEnd, // a raw CR or LF: no text
        Word, // `name` with `param`; a backslash before a line end is "par"
        Binary, // \binN: `name` is its raw bytes
        Symbol, // `byte` is the character after the backslash
        HexByte, // \'hh: `byte`, when the escape had a hex digit at all
        Byte, // a byte of text
    };
    Kind kind = End;
    std::string_view name;
    std::optional<int> param;
    std::optional<std::uint8_t> byte;

    static Token of(Kind kind, std::optional<std::uint8_t> byte = std::nullopt)
    {
        Token t;
        t.kind = kind;
        t.byte = byte;
        return t;
    }
    static Token word(std::string_view name, std::optional<int> param)
    {
        Token t;
        t.kind = Word;
        t.name = name;
        t.param = param;
        return t;
    }
};

class Lexer {
public:
    explicit Lexer(std::span<const std::uint8_t> bytes)
        : in_(bytes)
    {
    }

    Token next()
    {
        if (pos_ >= in_.size())
            return {};
        const std::uint8_t c = in_[pos_++];
        switch (c) {
        case '{':
            return Token::of(Token::OpenGroup);
        case '}':
            return Token::of(Token::CloseGroup);
        case '\\':
            return control();
        case '\r':
        case '\n':
            return Token::of(Token::LineEnd);
        default:
            return Token::of(Token::Byte, c);
        }
    }

    // The stretch of plain text that begins with the Byte token just read,
    // taken whole: most of a description is such text.
    std::string_view plainTextRun();

    // Text that needs no decoding and holds no character the syntax uses.
    static bool isPlainAscii(std::uint8_t c) { return c >= 0x20 && c < 0x80 && c != '{' && c != '}' && c != '\\'; }

private:
    Token control();

    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
};

} // namespace formats::rtf
