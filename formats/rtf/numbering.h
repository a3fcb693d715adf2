#pragma once

// An old-style list's numbering ({\*\pn ...}): the kind of number or bullet
// of the paragraph it stands in and the text around it, from which the
// paragraph's list text is made where the document writes none.

#include "formats/rtf/destination.h"
#include "formats/rtf/paragraph_builder.h"

namespace formats::rtf {

class Parser;

class NumberingDestination final : public Destination {
public:
    NumberingDestination(Parser &parser, DocumentTables &tables, ParagraphBuilder &builder)
        : parser_(parser)
        , tables_(tables)
        , builder_(builder)
    {
    }

    void begin() override;
    void word(GroupState &group, const WordInfo &info, std::optional<int> param) override;
    std::optional<char32_t> decode(const GroupState &, std::uint8_t byte) override
    {
        return tables_.codePage->toUnicode(byte);
    }
    void character(GroupState &group, char32_t c) override;

private:
    Parser &parser_;
    DocumentTables &tables_;
    ParagraphBuilder &builder_;
};

} // namespace formats::rtf
