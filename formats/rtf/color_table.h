#pragma once

// The colour table (\colortbl): an entry per ';', from the \redN \greenN
// \blueN before it; an entry with none of them is "auto".

#include "formats/rtf/destination.h"

namespace formats::rtf {

class ColorTableDestination final : public Destination {
public:
    explicit ColorTableDestination(DocumentTables &tables)
        : tables_(tables)
    {
    }

    void begin() override;
    void word(GroupState &group, const WordInfo &info, std::optional<int> param) override;
    std::optional<char32_t> decode(const GroupState &, std::uint8_t byte) override { return byte; }
    void character(GroupState &group, char32_t c) override;

private:
    DocumentTables &tables_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool set_ = false;
};

} // namespace formats::rtf
