#pragma once

// Builds the document's paragraphs from the body's text: a run for each
// change of format, a paragraph for each paragraph mark, with everything
// charged to the budget.

#include "formats/rich_text.h"
#include "formats/rtf/list_table.h"
#include "formats/rtf/reader_state.h"
#include "formats/rtf/symbol_fonts.h"
#include "formats/rtf/table_builder.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace formats::rtf {

class ParagraphBuilder {
public:
    ParagraphBuilder(const DocumentTables &tables, Budget &budget)
        : tables_(tables)
        , budget_(budget)
    {
        // Rich text names no size where it keeps the default, 12 pt.
        doc_.defaultSizeHalfPoints = 24;
    }

    // The group's format may have changed: the next text compares it.
    void formatChanged() { formatDirty_ = true; }
    // A byte of text in the group's font: a symbol font's code as it is,
    // others through the font's code page.
    char32_t decode(const GroupState &group, std::uint8_t byte)
    {
        refreshFormat(group);
        return byte < 0x80 || symbolFont_ != SymbolFont::None ? char32_t(byte) : codePage_->toUnicode(byte);
    }

    // One character of text; control characters other than tab and line
    // break show nothing.
    void character(const GroupState &group, char32_t c)
    {
        if (c < 0x20 && c != '\t' && c != '\n')
            return;
        refreshFormat(group);
        if (symbolFont_ != SymbolFont::None || (c >= 0xF020 && c <= 0xF0FF))
            c = symbolCharacter(symbolFont_, c);
        // A list text's tab parts the number from the item's text.
        if (c == '\t' && toMarker(group)) {
            markerDone_ = true;
            return;
        }
        std::string &out = runText(group);
        const std::size_t before = out.size();
        vcl::appendUtf8(out, c);
        budget_.chargeText(out.size() - before);
    }
    // Plain ASCII text, taken as it is.
    void plainText(const GroupState &group, std::string_view text);
    void endParagraph(const GroupState &group);
    // The paragraph's old-style numbering, while its {\*\pn} is read.
    Numbering &numbering() { return numbering_; }
    // The paragraph has list text, if only an empty one: it is a list's item.
    void listText() { listItem_ = true; }
    // The document's list table, as its destination reads it.
    Lists &lists() { return lists_; }
    void setDefaultTab(int twips) { doc_.defaultTabTwips = twips; }
    // \cell and \row: the paragraph before them, if any, ends in the cell.
    void endCell(const GroupState &group);
    void endRow(const GroupState &group);
    // The same of a table in a table's cell (\nestcell, \nestrow).
    void endNestedCell(const GroupState &group);
    void endNestedRow(const GroupState &group);
    // A row's definition word, for the nested table's row from
    // {\*\nesttableprops} up to its \nestrow, else the table's.
    bool definitionWord(const DocumentTables &tables, Word word, std::optional<int> param)
    {
        return (nestedDefinition_ ? nested_ : table_).definitionWord(tables, word, param);
    }
    void nestedDefinition(bool on) { nestedDefinition_ = on; }
    // A picture at this place of the text, or its refusal; the picture's
    // index, if it was kept.
    std::optional<std::size_t> picture(const GroupState &group, Picture &&picture, std::string refusal);
    // Footnotes: a note's paragraphs are kept apart and shown after the
    // body's, as a printed page shows them below its text; the body's
    // paragraph the note stands in goes on after it.
    void beginNote();
    void endNote(const GroupState &group);
    // The text of \chftn: the next note's number in the body, the note's
    // own inside it.
    std::string noteNumber();
    // The document, its last paragraph stored.
    RichDocument finish(const GroupState &group);

private:
    // Most text comes in the format of the text before it: that case is
    // decided here, inline.
    void refreshFormat(const GroupState &group)
    {
        if (formatDirty_)
            takeFormat(group);
    }
    std::string &runText(const GroupState &group)
    {
        refreshFormat(group);
        if (const bool marker = toMarker(group); marker != inMarker_) {
            inMarker_ = marker;
            continueRun_ = false;
        }
        return continueRun_ ? target().back().text : startRun();
    }
    // Text goes to the list text from {\listtext up to its tab.
    bool toMarker(const GroupState &group) const { return group.listText && !markerDone_; }
    std::vector<TextRun> &target() { return inMarker_ ? paragraph_.marker : paragraph_.runs; }
    void finishMarker(const GroupState &group);
    void endCellOf(TableBuilder &table, const GroupState &group, std::uint8_t depth);
    bool ownBlock(const Paragraph &paragraph) const;
    std::string numberText(const GroupState &group);
    int count(int list, int level, int start);
    std::string listNumberText(const ListDefinition &list, const GroupState &group);
    void takeFormat(const GroupState &group);
    std::string &startRun(std::optional<std::size_t> picture = std::nullopt);

    const DocumentTables &tables_;
    Budget &budget_;
    RichDocument doc_;
    TableCounts tableCounts_;
    TableBuilder table_ { doc_, budget_, tableCounts_ };
    TableBuilder nested_ { doc_, budget_, tableCounts_, &table_ };
    bool nestedDefinition_ = false;
    Paragraph paragraph_;
    CharFormat format_;
    const vcl::CodePage *codePage_ = &vcl::CodePage::windows1252();
    SymbolFont symbolFont_ = SymbolFont::None; // the font of format_
    std::size_t runs_ = 0; // changes of format, against kMaxRtfRuns
    bool formatChanged_ = true; // since the last run began
    std::size_t blocks_ = 0; // paragraphs of blocks of their own, against kMaxRtfBlocks
    bool formatDirty_ = true;
    bool continueRun_ = false;
    bool inMarker_ = false; // the run being written is the list text's
    bool markerDone_ = false; // the paragraph's list text has had its tab
    bool listItem_ = false; // the paragraph has list text, if only an empty one
    Numbering numbering_;
    Lists lists_;
    // The next number of each list's level, for numbering made from \pn.
    std::map<std::pair<int, int>, int> counters_;
    // The footnotes' paragraphs, and the body's state while a note is read.
    struct BodyPlace {
        Paragraph paragraph;
        bool continueRun = false;
        bool inMarker = false;
        bool markerDone = false;
        bool listItem = false;
        Numbering numbering;
    };
    std::vector<Paragraph> notes_;
    std::optional<BodyPlace> bodyPlace_; // set while a note is read
    int marks_ = 0; // the body's \chftn so far
    int note_ = 0; // the number of the note being read
    // Each nesting depth's last number as shown, and the outer number it
    // was counted under, for \pnprev.
    std::array<std::string, 9> levelTexts_;
    std::array<std::string, 9> outerTexts_;
};

} // namespace formats::rtf
