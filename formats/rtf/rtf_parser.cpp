#include "formats/rtf/rtf_parser.h"

#include "formats/rtf/rtf_reader.h"

#include <algorithm>
#include <utility>

namespace formats::rtf {

Parser::Parser(std::span<const std::uint8_t> bytes)
    : lexer_(bytes)
{
}

std::optional<RichDocument> Parser::read()
{
    while (!budget_.failed) {
        const Token t = lexer_.next();
        switch (t.kind) {
        case Token::End:
            if (budget_.failed)
                return std::nullopt;
            // A file cut short: show what it holds, as a rich edit control
            // does.
            return finish();
        case Token::OpenGroup:
            pendingSkip_ = 0;
            starredFrom_.reset();
            if (!openGroup())
                return std::nullopt;
            break;
        case Token::CloseGroup:
            pendingSkip_ = 0;
            starredFrom_.reset();
            if (!closeGroup())
                return finish();
            break;
        case Token::LineEnd:
            break;
        default:
            // The fallback of a \uN is any one token: a word, a symbol, a
            // byte or a \binN's data.
            if (pendingSkip_ > 0)
                --pendingSkip_;
            else
                token(t);
            break;
        }
    }
    return std::nullopt;
}

void Parser::token(const Token &t)
{
    if (t.kind != Token::Word)
        starredFrom_.reset();
    switch (t.kind) {
    case Token::Word:
        controlWord(t.name, t.param);
        break;
    case Token::Symbol:
        controlSymbol(*t.byte);
        break;
    case Token::HexByte:
        if (t.byte)
            textByte(*t.byte);
        break;
    case Token::Binary:
        // Raw data are a picture's; anywhere else they show nothing.
        if (top().destination == DestinationId::Picture)
            picture_.binary(t.name);
        break;
    case Token::Byte:
        if (Lexer::isPlainAscii(*t.byte) && top().destination == DestinationId::Body)
            plainText(lexer_.plainTextRun());
        else if (Lexer::isPlainAscii(*t.byte) && top().destination == DestinationId::Picture)
            picture_.hex(lexer_.plainTextRun());
        else
            textByte(*t.byte);
        break;
    default:
        break;
    }
}

std::optional<RichDocument> Parser::finish()
{
    RichDocument doc = builder_.finish(top());
    if (budget_.failed)
        return std::nullopt;
    return doc;
}

bool Parser::openGroup()
{
    if (stack_.size() >= static_cast<std::size_t>(kMaxRtfGroupDepth))
        return false;
    if (stack_.empty())
        stack_.emplace_back();
    else
        stack_.push_back(stack_.back());
    return true;
}

// False when the outermost group has closed: the document is complete.
bool Parser::closeGroup()
{
    if (stack_.size() <= 1)
        return false;
    handler(top().destination).end();
    if (top().inNote && !stack_[stack_.size() - 2].inNote)
        builder_.endNote(top());
    stack_.pop_back();
    builder_.formatChanged();
    return true;
}

void Parser::enter(GroupState &group, DestinationId destination)
{
    group.destination = destination;
    handler(destination).begin();
}

void Parser::controlWord(std::string_view name, std::optional<int> param)
{
    const std::optional<WordInfo> info = findWord(name);
    const std::optional<DestinationId> starredFrom = std::exchange(starredFrom_, std::nullopt);
    if (!info)
        return;
    // A shape's picture is written starred, for readers that show no
    // shapes: this one shows them.
    if (starredFrom == DestinationId::Body && (info->word == Word::ShapePicture || info->word == Word::ShapeInstance))
        top().destination = DestinationId::Body;
    // So are the starred destinations the reader reads wherever they stand
    // (a font's \falt, a field's result, an old-style list's numbering).
    if (starredFrom && readsStarred(info->word))
        top().destination = *starredFrom;
    if (info->word == Word::SkipDestination)
        enter(top(), DestinationId::Skipped);
    else
        handler(top().destination).word(top(), *info, param);
}

void Parser::controlSymbol(std::uint8_t c)
{
    switch (c) {
    case '*':
        // An ignorable destination: skipped unless its word is one the
        // reader shows (controlWord).
        starredFrom_ = top().destination;
        enter(top(), DestinationId::Skipped);
        break;
    case '{':
    case '}':
    case '\\':
        text(c);
        break;
    case '~':
        text(0x00A0);
        break;
    case '_':
        text(0x2011);
        break;
    default: // \- optional hyphen, \: index subentry, \| formula: nothing to show
        break;
    }
}

bool Parser::unicodeWord(GroupState &group, Word word, std::optional<int> param)
{
    if (word == Word::UnicodeSkip) {
        group.unicodeSkip = std::clamp(param.value_or(1), 0, kMaxUnicodeSkip);
        return true;
    }
    if (word != Word::Unicode)
        return false;
    if (!param)
        return true;
    pendingSkip_ = group.unicodeSkip;
    // Writers put characters above 32767 as negative numbers.
    int value = *param;
    if (value < 0)
        value += 0x10000;
    if (value > 0 && value <= 0xFFFF)
        utf16_.put(static_cast<char16_t>(value),
            [this](char32_t c) { withDestination([&](auto &to) { to.character(top(), c); }); });
    return true;
}

void Parser::textByte(std::uint8_t byte)
{
    withDestination([&](auto &to) {
        if (const std::optional<char32_t> c = to.decode(top(), byte))
            character(to, *c);
    });
}

void Parser::text(char32_t c)
{
    withDestination([&](auto &to) { character(to, c); });
}

void Parser::plainText(std::string_view run)
{
    utf16_.end([this](char32_t replacement) { builder_.character(top(), replacement); });
    builder_.plainText(top(), run);
}

} // namespace formats::rtf
