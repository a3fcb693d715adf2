#include "formats/rtf/numbering.h"

#include "formats/rtf/rtf_parser.h"

#include <algorithm>

namespace formats::rtf {

void NumberingDestination::begin()
{
    builder_.numbering() = {};
    builder_.numbering().set = true;
}

void NumberingDestination::word(GroupState &group, const WordInfo &info, std::optional<int> param)
{
    if (parser_.unicodeWord(group, info.word, param))
        return;
    Numbering &n = builder_.numbering();
    switch (info.word) {
    case Word::Char:
        parser_.text(info.character);
        break;
    case Word::NumberingBullet:
        n.style = Numbering::Style::Bullet;
        break;
    case Word::NumberingBody:
        n.level = 0;
        break;
    case Word::NumberingLevel:
        n.level = std::clamp(param.value_or(0), 0, 9);
        break;
    case Word::NumberDecimal:
        n.style = Numbering::Style::Decimal;
        break;
    case Word::NumberUpperLetter:
        n.style = Numbering::Style::UpperLetter;
        break;
    case Word::NumberLowerLetter:
        n.style = Numbering::Style::LowerLetter;
        break;
    case Word::NumberUpperRoman:
        n.style = Numbering::Style::UpperRoman;
        break;
    case Word::NumberLowerRoman:
        n.style = Numbering::Style::LowerRoman;
        break;
    case Word::NumberStart:
        n.start = std::clamp(param.value_or(1), 0, 32767);
        break;
    case Word::NumberPrevious:
        n.previous = param.value_or(1) != 0;
        break;
    case Word::NumberTextBefore:
        group.numberText = NumberText::Before;
        break;
    case Word::NumberTextAfter:
        group.numberText = NumberText::After;
        break;
    default:
        break;
    }
}

void NumberingDestination::character(GroupState &group, char32_t c)
{
    if (group.numberText == NumberText::None || c < 0x20)
        return;
    Numbering &n = builder_.numbering();
    std::string &text = group.numberText == NumberText::Before ? n.before : n.after;
    if (text.size() < kMaxNumberTextBytes)
        vcl::appendUtf8(text, c);
}

} // namespace formats::rtf
