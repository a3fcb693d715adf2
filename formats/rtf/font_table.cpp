#include "formats/rtf/font_table.h"

#include "formats/rtf/code_pages.h"
#include "formats/rtf/rtf_parser.h"

namespace formats::rtf {

namespace {

void trim(std::string &name)
{
    const auto last = name.find_last_not_of(' ');
    name.erase(last == std::string::npos ? 0 : last + 1);
    name.erase(0, name.find_first_not_of(' '));
}

} // namespace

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
    case Word::FontAlternate:
        group.fontAlternate = true;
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

void FontTableDestination::character(GroupState &group, char32_t c)
{
    if (group.fontAlternate) {
        if (entry_.alternate.size() < kMaxFontNameBytes && c >= 0x20)
            vcl::appendUtf8(entry_.alternate, c);
    } else if (c == ';')
        commit();
    else if (entry_.name.size() < kMaxFontNameBytes && c >= 0x20)
        vcl::appendUtf8(entry_.name, c);
}

void FontTableDestination::commit()
{
    if (index_) {
        FontEntry entry = std::move(entry_);
        trim(entry.name);
        trim(entry.alternate);
        // The table is part of what the document holds: a table of bare
        // entries would otherwise grow without limit.
        const auto [slot, added] = tables_.fonts.try_emplace(*index_);
        if (added)
            budget_.charge(kFontEntryCost);
        budget_.charge(entry.name.size() + entry.alternate.size());
        slot->second = std::move(entry);
    }
    index_.reset();
    entry_ = {};
}

} // namespace formats::rtf
