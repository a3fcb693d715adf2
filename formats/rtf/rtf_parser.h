#pragma once

// Runs the rich-text reader: takes the lexer's tokens, keeps the stack of
// groups, drops the fallback characters after \uN, and hands each word,
// byte and character to the handler of the current group's destination.

#include "formats/rich_text.h"
#include "formats/rtf/body.h"
#include "formats/rtf/color_table.h"
#include "formats/rtf/font_table.h"
#include "formats/rtf/lexer.h"
#include "formats/rtf/paragraph_builder.h"
#include "formats/rtf/reader_state.h"
#include "rtl/text_codec.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace formats::rtf {

class Parser {
public:
    explicit Parser(std::span<const std::uint8_t> bytes);

    std::optional<RichDocument> read();

    // What the destinations ask of the reader.
    GroupState &top() { return stack_.back(); }
    void enter(GroupState &group, DestinationId destination);
    // A character of text, after any half of a \uN pair left waiting.
    void text(char32_t c);
    // \uN and \ucN, in the destinations that read them; false for any other
    // word.
    bool unicodeWord(GroupState &group, Word word, std::optional<int> param);

private:
    Destination &destination() { return *destinations_[static_cast<std::size_t>(top().destination)]; }
    bool openGroup();
    bool closeGroup();
    void token(const Token &t);
    void controlWord(std::string_view name, std::optional<int> param);
    void controlSymbol(std::uint8_t c);
    void textByte(std::uint8_t byte);
    void plainText(std::string_view run);
    std::optional<RichDocument> finish();

    Lexer lexer_;
    std::vector<GroupState> stack_;
    int pendingSkip_ = 0; // fallback characters still to drop after \uN
    vcl::Utf16Joiner utf16_; // joins the halves of a \uN pair
    Budget budget_;
    DocumentTables tables_;
    ParagraphBuilder builder_ { tables_, budget_ };

    BodyDestination body_ { *this, tables_, builder_ };
    FontTableDestination fontTable_ { *this, tables_, budget_ };
    ColorTableDestination colorTable_ { tables_ };
    SkippedDestination skipped_;
    // By DestinationId.
    const std::array<Destination *, 4> destinations_ { &body_, &fontTable_, &colorTable_, &skipped_ };
};

} // namespace formats::rtf
