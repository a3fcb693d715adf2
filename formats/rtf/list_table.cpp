#include "formats/rtf/list_table.h"

#include "formats/rtf/rtf_parser.h"
#include "formats/rtf/symbol_fonts.h"

#include <algorithm>
#include <utility>

namespace formats::rtf {

const ListDefinition *Lists::of(int override) const
{
    const auto to = overrides.find(override);
    if (to == overrides.end())
        return nullptr;
    const auto list = byId.find(to->second);
    return list == byId.end() ? nullptr : &list->second;
}

namespace {

// \levelnfcN: the kinds of number a word processor offers; any other is
// shown as a decimal number.
void setStyle(ListLevel &level, int nfc)
{
    level.numbered = true;
    switch (nfc) {
    case 1:
        level.style = Numbering::Style::UpperRoman;
        break;
    case 2:
        level.style = Numbering::Style::LowerRoman;
        break;
    case 3:
        level.style = Numbering::Style::UpperLetter;
        break;
    case 4:
        level.style = Numbering::Style::LowerLetter;
        break;
    case 23:
        level.style = Numbering::Style::Bullet;
        break;
    case 255:
        level.numbered = false;
        break;
    default:
        level.style = Numbering::Style::Decimal;
        break;
    }
}

// A bullet written as a character of a symbol font (\u-3913, Symbol's
// 0xB7, as Word writes it): the same bullet in Unicode, since the box
// shows the level's text in the item's font. The level's own font is not
// kept, so a code is Wingdings' where Wingdings pictures something there,
// and Symbol's bullet otherwise.
char32_t fromSymbolFont(char32_t c)
{
    if (c < 0xF020 || c > 0xF0FF)
        return c;
    const char32_t wingding = symbolCharacter(SymbolFont::Wingdings, c);
    return wingding != c ? wingding : 0x2022;
}

} // namespace

void ListTableDestination::word(GroupState &group, const WordInfo &info, std::optional<int> param)
{
    if (parser_.unicodeWord(group, info.word, param))
        return;
    switch (info.word) {
    case Word::Char:
        parser_.text(info.character);
        break;
    case Word::List:
        group.listPart = ListPart::List;
        list_ = ListDefinition {};
        level_ = 0;
        listId_ = 0;
        break;
    case Word::ListLevelEntry:
        group.listPart = ListPart::Level;
        pending_ = ListLevel {};
        break;
    case Word::LevelNumberFormat:
        setStyle(pending_, param.value_or(0));
        break;
    case Word::LevelStart:
        pending_.start = std::clamp(param.value_or(1), 0, 32767);
        break;
    case Word::LevelText:
        group.listPart = ListPart::LevelText;
        pending_.text.clear();
        textLeft_ = 0;
        lengthRead_ = false;
        break;
    case Word::LevelNumbers:
        group.listPart = ListPart::LevelNumbers;
        break;
    case Word::ListId:
        if (group.listPart == ListPart::Override)
            overrideList_ = param.value_or(0);
        else
            listId_ = param.value_or(0);
        break;
    case Word::ListOverrideEntry:
        group.listPart = ListPart::Override;
        overrideId_ = overrideList_ = 0;
        break;
    case Word::ListOverride:
        if (group.listPart == ListPart::Override)
            overrideId_ = param.value_or(0);
        break;
    default:
        break;
    }
}

// \leveltext: its first character is the length of the text after it, in
// which a character 0 to 8 stands for that level's number; a ';' ends it.
void ListTableDestination::character(GroupState &group, char32_t c)
{
    if (group.listPart != ListPart::LevelText)
        return;
    if (!lengthRead_) {
        lengthRead_ = true;
        textLeft_ = std::min<std::size_t>(c, kMaxLevelTextChars);
        return;
    }
    if (textLeft_ == 0)
        return;
    --textLeft_;
    if (c < kListLevels)
        pending_.text.push_back(static_cast<char>(c));
    else if (c >= 0x20)
        vcl::appendUtf8(pending_.text, fromSymbolFont(c));
}

void ListTableDestination::end()
{
    switch (parser_.top().listPart) {
    case ListPart::Level:
        if (level_ < kListLevels)
            list_.levels[level_++] = std::move(pending_);
        pending_ = ListLevel {};
        break;
    case ListPart::List:
        if (lists_.byId.size() < kMaxLists || lists_.byId.contains(listId_)) {
            budget_.charge(sizeof(ListDefinition) + kFontEntryCost);
            lists_.byId[listId_] = std::move(list_);
        }
        list_ = ListDefinition {};
        break;
    case ListPart::Override:
        if (lists_.overrides.size() < kMaxLists || lists_.overrides.contains(overrideId_)) {
            budget_.charge(kFontEntryCost);
            lists_.overrides[overrideId_] = overrideList_;
        }
        break;
    default:
        break;
    }
}

namespace {

std::string letters(int n, char a)
{
    std::string text;
    for (; n > 0; n = (n - 1) / 26)
        text.insert(text.begin(), static_cast<char>(a + (n - 1) % 26));
    return text;
}

std::string roman(int n, bool upper)
{
    if (n <= 0 || n >= 4000)
        return std::to_string(n);
    static constexpr std::pair<int, const char *> kDigits[]
        = { { 1000, "m" }, { 900, "cm" }, { 500, "d" }, { 400, "cd" }, { 100, "c" }, { 90, "xc" }, { 50, "l" },
              { 40, "xl" }, { 10, "x" }, { 9, "ix" }, { 5, "v" }, { 4, "iv" }, { 1, "i" } };
    std::string text;
    for (const auto &[value, digits] : kDigits)
        for (; n >= value; n -= value)
            text += digits;
    if (upper)
        for (char &c : text)
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

std::string numberInStyle(int number, Numbering::Style style)
{
    switch (style) {
    case Numbering::Style::Bullet:
        return {};
    case Numbering::Style::UpperLetter:
        return letters(number, 'A');
    case Numbering::Style::LowerLetter:
        return letters(number, 'a');
    case Numbering::Style::UpperRoman:
    case Numbering::Style::LowerRoman:
        return roman(number, style == Numbering::Style::UpperRoman);
    case Numbering::Style::Decimal:
        break;
    }
    return std::to_string(number);
}

} // namespace formats::rtf
