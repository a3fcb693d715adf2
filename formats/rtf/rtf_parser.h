#pragma once

// Runs the rich-text reader: takes the lexer's tokens, keeps the stack of
// groups, drops the fallback characters after \uN, and hands each word,
// byte and character to the handler of the current group's destination.

#include "formats/rich_text.h"
#include "formats/rtf/body.h"
#include "formats/rtf/color_table.h"
#include "formats/rtf/font_table.h"
#include "formats/rtf/lexer.h"
#include "formats/rtf/list_table.h"
#include "formats/rtf/numbering.h"
#include "formats/rtf/paragraph_builder.h"
#include "formats/rtf/picture_destination.h"
#include "formats/rtf/reader_state.h"
#include "formats/rtf/shape_destination.h"
#include "rtl/text_codec.h"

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
    PictureDestination &picture() { return picture_; }

private:
    // Calls `f` with the handler of a destination, by its own type, so that
    // the calls of the per-byte path are direct. The one place that maps a
    // DestinationId to its handler.
    template <typename F> decltype(auto) withDestination(DestinationId destination, F &&f)
    {
        switch (destination) {
        case DestinationId::FontTable:
            return f(fontTable_);
        case DestinationId::ColorTable:
            return f(colorTable_);
        case DestinationId::Numbering:
            return f(numbering_);
        case DestinationId::ListTable:
            return f(listTable_);
        case DestinationId::Picture:
            return f(picture_);
        case DestinationId::ShapeInstance:
            return f(shape_);
        case DestinationId::Skipped:
            return f(skipped_);
        case DestinationId::Body:
            break;
        }
        return f(body_);
    }
    template <typename F> decltype(auto) withDestination(F &&f) { return withDestination(top().destination, f); }
    Destination &handler(DestinationId destination)
    {
        return withDestination(destination, [](auto &to) -> Destination & { return to; });
    }
    // A character for `to`, after any half of a \uN pair left waiting.
    template <typename D> void character(D &to, char32_t c)
    {
        utf16_.end([&](char32_t replacement) { to.character(top(), replacement); });
        to.character(top(), c);
    }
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
    // Just after \*: the destination the group had before it, which a
    // starred destination the body reads (a shape's picture) keeps.
    std::optional<DestinationId> starredFrom_;
    vcl::Utf16Joiner utf16_; // joins the halves of a \uN pair
    Budget budget_;
    DocumentTables tables_;
    ParagraphBuilder builder_ { tables_, budget_ };

    BodyDestination body_ { *this, tables_, builder_ };
    FontTableDestination fontTable_ { *this, tables_, budget_ };
    ColorTableDestination colorTable_ { tables_ };
    NumberingDestination numbering_ { *this, tables_, builder_ };
    ListTableDestination listTable_ { *this, tables_, builder_.lists(), budget_ };
    PictureDestination picture_ { *this, builder_, budget_ };
    ShapeDestination shape_ { *this, picture_ };
    SkippedDestination skipped_;
};

} // namespace formats::rtf
