#pragma once

// The font table (\fonttbl): an entry per \fN, its name up to the ';', its
// code page from \fcharsetN or \cpgN.

#include "formats/rtf/destination.h"

namespace formats::rtf {

class Parser;

class FontTableDestination final : public Destination {
public:
    FontTableDestination(Parser &parser, DocumentTables &tables, Budget &budget)
        : parser_(parser)
        , tables_(tables)
        , budget_(budget)
    {
    }

    void begin() override;
    void word(GroupState &group, const WordInfo &info, std::optional<int> param) override;
    std::optional<char32_t> decode(const GroupState &group, std::uint8_t byte) override;
    void character(GroupState &group, char32_t c) override;
    void end() override { commit(); }

private:
    void commit();

    Parser &parser_;
    DocumentTables &tables_;
    Budget &budget_;
    std::optional<int> index_; // the entry being read
    FontEntry entry_;
};

} // namespace formats::rtf
