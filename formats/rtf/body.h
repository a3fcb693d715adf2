#pragma once

// The body: the document's text and its formats, and the words of the
// document's header that stand in it (code page, default font, the tables'
// destinations).

#include "formats/rtf/destination.h"
#include "formats/rtf/paragraph_builder.h"

namespace formats::rtf {

class Parser;

class BodyDestination final : public Destination {
public:
    BodyDestination(Parser &parser, DocumentTables &tables, ParagraphBuilder &builder)
        : parser_(parser)
        , tables_(tables)
        , builder_(builder)
    {
    }

    void word(GroupState &group, const WordInfo &info, std::optional<int> param) override;
    std::optional<char32_t> decode(const GroupState &group, std::uint8_t byte) override
    {
        return builder_.decode(group, byte);
    }
    void character(GroupState &group, char32_t c) override { builder_.character(group, c); }

private:
    // Each family of words; false for a word of another family.
    bool textWord(const GroupState &group, const WordInfo &info);
    bool characterWord(GroupState &group, Word word, std::optional<int> param);
    bool paragraphWord(GroupState &group, Word word, std::optional<int> param);
    bool documentWord(GroupState &group, Word word, std::optional<int> param);
    bool tableWord(GroupState &group, Word word, std::optional<int> param);
    bool pictureWord(GroupState &group, Word word);

    std::optional<std::optional<std::uint32_t>> colorAt(std::optional<int> index) const;

    Parser &parser_;
    DocumentTables &tables_;
    ParagraphBuilder &builder_;
};

} // namespace formats::rtf
