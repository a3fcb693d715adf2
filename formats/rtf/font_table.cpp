#include "formats/rtf/font_table.h"

#include "formats/rtf/code_pages.h"
#include "formats/rtf/rtf_parser.h"

namespace formats::rtf {

void FontTableDestination::begin()
{
    index_.reset();
    entry_ = {};
}

void FontTableDestination::word(GroupState &group, const WordInfo &info, std::optional<int> param)
{
    if (parser_.unicodeWord(group, info.word, param))
        return;
    switch (info.word) {
    case Word::Font:
        commit();
        if (param)
            index_ = *param;
        break;
    case Word::FontCharset:
        if (param)
            entry_.codePage = codePageOfCharset(*param);
        break;
    case Word::FontCodePage:
        if (param)
            entry_.codePage = &supportedCodePage(*param);
        break;
    default:
        break;
    }
}

std::optional<char32_t> FontTableDestination::decode(const GroupState &, std::uint8_t byte)
{
    return (entry_.codePage ? entry_.codePage : tables_.codePage)->toUnicode(byte);
}

void FontTableDestination::character(GroupState &, char32_t c)
{
    if (c == ';')
        commit();
    else if (entry_.name.size() < kMaxFontNameBytes && c >= 0x20)
        vcl::appendUtf8(entry_.name, c);
}

void FontTableDestination::commit()
{
    if (index_) {
        FontEntry entry = std::move(entry_);
        const auto last = entry.name.find_last_not_of(' ');
        entry.name.erase(last == std::string::npos ? 0 : last + 1);
        entry.name.erase(0, entry.name.find_first_not_of(' '));
        // The table is part of what the document holds: a table of bare
        // entries would otherwise grow without limit.
        const auto [slot, added] = tables_.fonts.try_emplace(*index_);
        if (added)
            budget_.charge(kFontEntryCost);
        budget_.charge(entry.name.size());
        slot->second = std::move(entry);
    }
    index_.reset();
    entry_ = {};
}

} // namespace formats::rtf
