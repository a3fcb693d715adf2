#pragma once

// The document's lists ({\*\listtable}, {\*\listoverridetable}): each
// list's levels, with the kind of number, the first number and the text
// around it, and the override numbers (\lsN) paragraphs name them by. A
// list item's number or bullet is made from them where the document writes
// no list text.

#include "formats/rtf/destination.h"
#include "formats/rtf/reader_state.h"

#include <array>
#include <cstddef>
#include <map>
#include <string>

namespace formats::rtf {

class Parser;

// As many lists and overrides as a document may declare; a word
// processor's documents hold a few dozen.
inline constexpr std::size_t kMaxLists = 1024;
inline constexpr std::size_t kListLevels = 9;
inline constexpr std::size_t kMaxLevelTextChars = 32;

struct ListLevel {
    Numbering::Style style = Numbering::Style::Decimal;
    bool numbered = true; // \levelnfc255: the level's text alone, no number
    int start = 1;
    // The text of the item's number, UTF-8, in which a byte 0 to 8 stands
    // for the number of that level (\leveltext).
    std::string text;
};

struct ListDefinition {
    std::array<ListLevel, kListLevels> levels {};
};

struct Lists {
    std::map<int, ListDefinition> byId; // by \listidN
    std::map<int, int> overrides; // \lsN to its \listidN

    // The definition a paragraph's \lsN names; null when there is none.
    const ListDefinition *of(int override) const;
};

class ListTableDestination final : public Destination {
public:
    ListTableDestination(Parser &parser, const DocumentTables &tables, Lists &lists, Budget &budget)
        : parser_(parser)
        , tables_(tables)
        , lists_(lists)
        , budget_(budget)
    {
    }

    void word(GroupState &group, const WordInfo &info, std::optional<int> param) override;
    std::optional<char32_t> decode(const GroupState &, std::uint8_t byte) override
    {
        return byte < 0x80 ? char32_t(byte) : tables_.codePage->toUnicode(byte);
    }
    void character(GroupState &group, char32_t c) override;
    void end() override;

private:
    Parser &parser_;
    const DocumentTables &tables_;
    Lists &lists_;
    Budget &budget_;

    ListDefinition list_; // the list being read
    std::size_t level_ = 0; // the next of its levels
    int listId_ = 0;
    ListLevel pending_; // the level being read
    std::size_t textLeft_ = 0; // characters of \leveltext still to take
    bool lengthRead_ = false; // \leveltext's first character, its length, was read
    int overrideId_ = 0, overrideList_ = 0;
};

// A number as a list shows it in the given style (a bullet's is empty).
std::string numberInStyle(int number, Numbering::Style style);

} // namespace formats::rtf
