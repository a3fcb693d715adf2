#include "formats/rtf/color_table.h"

#include <algorithm>

namespace formats::rtf {

void ColorTableDestination::begin()
{
    red_ = green_ = blue_ = 0;
    set_ = false;
}

void ColorTableDestination::word(GroupState &, const WordInfo &info, std::optional<int> param)
{
    const int component = std::clamp(param.value_or(0), 0, 255);
    switch (info.word) {
    case Word::Red:
        red_ = component;
        set_ = true;
        break;
    case Word::Green:
        green_ = component;
        set_ = true;
        break;
    case Word::Blue:
        blue_ = component;
        set_ = true;
        break;
    default:
        break;
    }
}

void ColorTableDestination::character(GroupState &, char32_t c)
{
    if (c != ';' || tables_.colors.size() >= kMaxColorEntries)
        return;
    // An entry with no components is "auto": the box's own colour.
    if (set_)
        tables_.colors.push_back(static_cast<std::uint32_t>(red_ << 16 | green_ << 8 | blue_));
    else
        tables_.colors.push_back(std::nullopt);
    red_ = green_ = blue_ = 0;
    set_ = false;
}

} // namespace formats::rtf
