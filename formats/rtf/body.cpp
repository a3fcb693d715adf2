#include "formats/rtf/body.h"

#include "formats/rtf/code_pages.h"
#include "formats/rtf/rtf_parser.h"

#include <algorithm>

namespace formats::rtf {

namespace {

int clampIndent(std::optional<int> param, int low)
{
    return std::clamp(param.value_or(0), low, kMaxIndentTwips);
}

} // namespace

void BodyDestination::word(GroupState &group, const WordInfo &info, std::optional<int> param)
{
    builder_.formatChanged();
    if (parser_.unicodeWord(group, info.word, param) || textWord(group, info) || characterWord(group, info.word, param)
        || paragraphWord(group, info.word, param) || tableWord(group, info.word, param)
        || pictureWord(group, info.word))
        return;
    documentWord(group, info.word, param);
}

bool BodyDestination::textWord(const GroupState &group, const WordInfo &info)
{
    switch (info.word) {
    case Word::Par:
        builder_.endParagraph(group);
        return true;
    case Word::Line:
        parser_.text('\n');
        return true;
    case Word::Tab:
        parser_.text('\t');
        return true;
    case Word::Char:
        parser_.text(info.character);
        return true;
    case Word::FootnoteMark:
        for (const char digit : builder_.noteNumber())
            parser_.text(static_cast<char32_t>(digit));
        return true;
    default:
        return false;
    }
}

// The colour-table entry a word names; nothing when there is none.
std::optional<std::optional<std::uint32_t>> BodyDestination::colorAt(std::optional<int> index) const
{
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= tables_.colors.size())
        return std::nullopt;
    return tables_.colors[*index];
}

bool BodyDestination::characterWord(GroupState &group, Word word, std::optional<int> param)
{
    const bool on = param.value_or(1) != 0;
    switch (word) {
    case Word::Plain:
        group.resetCharacter();
        return true;
    case Word::Bold:
        group.bold = on;
        return true;
    case Word::Italic:
        group.italic = on;
        return true;
    case Word::Underline:
        group.underline = on;
        return true;
    case Word::UnderlineNone:
        group.underline = false;
        return true;
    case Word::Strike:
        group.strike = on;
        return true;
    case Word::FontSize:
        if (param && *param > 0 && *param <= kMaxFontSizeHalfPoints)
            group.sizeHalfPoints = *param;
        return true;
    case Word::Font:
        if (param && tables_.fonts.contains(*param))
            group.font = *param;
        return true;
    case Word::Color:
        if (const auto color = colorAt(param))
            group.color = *color;
        return true;
    case Word::Highlight:
        if (param == 0)
            group.background.reset();
        else if (const auto color = colorAt(param))
            group.background = *color;
        return true;
    case Word::Background:
        if (const auto color = colorAt(param))
            group.background = *color;
        return true;
    case Word::Super:
        group.position = on ? VerticalPosition::Super : VerticalPosition::Baseline;
        return true;
    case Word::Sub:
        group.position = on ? VerticalPosition::Sub : VerticalPosition::Baseline;
        return true;
    case Word::NoSuperSub:
        group.position = VerticalPosition::Baseline;
        return true;
    case Word::Up:
    case Word::Down: {
        const int by = std::clamp(param.value_or(6), 0, kMaxRaiseHalfPoints);
        group.raiseHalfPoints = word == Word::Up ? by : -by;
        return true;
    }
    case Word::Caps:
        group.caps = on;
        return true;
    case Word::SmallCaps:
        group.smallCaps = on;
        return true;
    default:
        return false;
    }
}

bool BodyDestination::paragraphWord(GroupState &group, Word word, std::optional<int> param)
{
    switch (word) {
    case Word::Pard:
        group.resetParagraph();
        return true;
    case Word::AlignLeft:
        group.alignment = Alignment::Left;
        return true;
    case Word::AlignRight:
        group.alignment = Alignment::Right;
        return true;
    case Word::AlignCenter:
        group.alignment = Alignment::Center;
        return true;
    case Word::AlignJustify:
        group.alignment = Alignment::Justify;
        return true;
    case Word::LeftIndent:
        group.leftIndent = clampIndent(param, -kMaxIndentTwips);
        return true;
    case Word::RightIndent:
        group.rightIndent = clampIndent(param, -kMaxIndentTwips);
        return true;
    case Word::FirstIndent:
        group.firstIndent = clampIndent(param, -kMaxIndentTwips);
        return true;
    case Word::SpaceBefore:
        group.spaceBefore = clampIndent(param, 0);
        return true;
    case Word::SpaceAfter:
        group.spaceAfter = clampIndent(param, 0);
        return true;
    case Word::TabCenter:
        group.nextTabKind = TabKind::Center;
        return true;
    case Word::TabRight:
        group.nextTabKind = TabKind::Right;
        return true;
    case Word::TabDecimal:
        group.nextTabKind = TabKind::Decimal;
        return true;
    case Word::TabPosition:
        if (param && group.tabCount < kMaxTabStops)
            group.tabs[group.tabCount++] = { clampIndent(param, 0), group.nextTabKind };
        group.nextTabKind = TabKind::Left;
        return true;
    case Word::LineSpacing:
        group.lineSpacing = clampIndent(param, -kMaxIndentTwips);
        return true;
    case Word::LineMultiple:
        group.lineMultiple = param.value_or(1) != 0;
        return true;
    case Word::ListLevel:
        group.listLevel = std::clamp(param.value_or(0), 0, 8);
        return true;
    case Word::ListOverride:
        group.list = std::max(param.value_or(0), 0);
        return true;
    default:
        return false;
    }
}

bool BodyDestination::documentWord(GroupState &group, Word word, std::optional<int> param)
{
    switch (word) {
    case Word::DefaultFont:
        if (param)
            tables_.defaultFont = *param;
        return true;
    case Word::Ansi:
        tables_.codePage = &vcl::CodePage::windows1252();
        return true;
    case Word::Mac:
        tables_.codePage = &supportedCodePage(10000);
        return true;
    case Word::Pc:
        tables_.codePage = &supportedCodePage(437);
        return true;
    case Word::Pca:
        tables_.codePage = &supportedCodePage(850);
        return true;
    case Word::AnsiCodePage:
        if (param)
            tables_.codePage = &supportedCodePage(*param);
        return true;
    case Word::FontTable:
        parser_.enter(group, DestinationId::FontTable);
        return true;
    case Word::ColorTable:
        parser_.enter(group, DestinationId::ColorTable);
        return true;
    case Word::FieldResult:
        return true; // a field's result is the body's text
    case Word::DefaultTab:
        if (param && *param > 0)
            builder_.setDefaultTab(std::min(*param, kMaxIndentTwips));
        return true;
    case Word::Footnote:
        if (!group.inNote) {
            group.inNote = true;
            builder_.beginNote();
        }
        return true;
    case Word::ListText:
        group.listText = true;
        builder_.listText();
        return true;
    case Word::Numbering:
        parser_.enter(group, DestinationId::Numbering);
        return true;
    case Word::ListTable:
        parser_.enter(group, DestinationId::ListTable);
        return true;
    case Word::FontAlternate:
        parser_.enter(group, DestinationId::Skipped); // only a font table's entry has one
        return true;
    default:
        return false; // a table entry's word: nothing in the body
    }
}

bool BodyDestination::tableWord(GroupState &group, Word word, std::optional<int> param)
{
    switch (word) {
    case Word::InTable:
        group.inTable = true;
        return true;
    case Word::TableDepth:
        group.inTable = param.value_or(1) > 0;
        group.tableDepth = static_cast<std::uint8_t>(std::clamp(param.value_or(1), 0, 3));
        return true;
    case Word::CellEnd:
        builder_.endCell(group);
        return true;
    case Word::RowEnd:
        builder_.endRow(group);
        return true;
    case Word::NestedCellEnd:
        if (group.tableDepth == 2)
            builder_.endNestedCell(group);
        else
            parser_.text('\t');
        return true;
    case Word::NestedTableProperties:
        // The nested row's definition, after its cells; never the outer
        // table's, whatever the depth.
        builder_.nestedDefinition(true);
        return true;
    case Word::NestedRowEnd:
        // A row nested deeper ends a paragraph of the cell it stands in.
        if (group.tableDepth == 2) {
            builder_.endNestedRow(group);
        } else {
            builder_.endParagraph(group);
            builder_.nestedDefinition(false);
        }
        return true;
    default:
        return builder_.definitionWord(tables_, word, param);
    }
}

bool BodyDestination::pictureWord(GroupState &group, Word word)
{
    switch (word) {
    case Word::Picture:
        parser_.enter(group, DestinationId::Picture);
        return true;
    case Word::ShapePicture:
        parser_.picture().expectMain();
        return true;
    case Word::NonShapePicture:
        // The fallback of a picture read just before is not shown twice.
        if (parser_.picture().takeRead())
            parser_.enter(group, DestinationId::Skipped);
        return true;
    case Word::ShapeInstance:
        parser_.enter(group, DestinationId::ShapeInstance);
        return true;
    default:
        return false;
    }
}

} // namespace formats::rtf
