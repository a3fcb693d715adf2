#pragma once

// Gathers a table from the body: the row's definition (\trowd, each cell's
// borders, shading and padding, then its \cellx), the paragraphs of each
// cell up to \cell, and the row at \row. The table goes into the document
// as a paragraph standing for it when a paragraph outside any table ends,
// or the document does; a table in a table's cell (\itap2) goes into that
// cell when a paragraph of the outer table ends, or its cell does.

#include "formats/rich_text.h"
#include "formats/rtf/control_words.h"
#include "formats/rtf/reader_state.h"

#include <optional>
#include <set>
#include <vector>

namespace formats::rtf {

// What the document's tables hold so far, nested ones included, against
// kMaxTableCells and kMaxTableGrid.
struct TableCounts {
    std::size_t cells = 0; // in the document's tables
    std::size_t grid = 0; // in the document's closed tables
};

class TableBuilder {
public:
    // `outer`: the table whose cell this one's tables stand in; none for
    // the document's own tables.
    TableBuilder(RichDocument &doc, Budget &budget, TableCounts &counts, TableBuilder *outer = nullptr)
        : doc_(doc)
        , budget_(budget)
        , counts_(counts)
        , outer_(outer)
    {
    }

    // A word of the row's definition; false for any other word.
    bool definitionWord(const DocumentTables &tables, Word word, std::optional<int> param);

    bool cellEmpty() const { return cell_.empty(); }
    bool rowEmpty() const { return rowCells_.empty(); }
    void addParagraph(Paragraph &&paragraph) { cell_.push_back(std::move(paragraph)); }
    void endCell();
    void endRow();
    // Ends the table, if one is open, with any cells not ended by a row.
    void close();

private:
    void joinMerged(TableRow &row);
    void flushAsParagraphs(TableRow &row);
    // A paragraph after the table's: the document's, or the outer cell's.
    void emit(Paragraph &&paragraph);

    RichDocument &doc_;
    Budget &budget_;
    TableCounts &counts_;
    TableBuilder *outer_;

    // The row's definition.
    TableRow definition_;
    TableCell pending_; // the next \cellx's cell
    CellBorder *border_ = nullptr; // the side the border words describe
    // Of each defined cell: whether it is merged into the one on its left.
    std::vector<bool> joinsLeft_;
    bool pendingJoins_ = false; // the next \cellx's

    // The row and the cell being read.
    std::vector<std::vector<Paragraph>> rowCells_;
    std::vector<Paragraph> cell_;

    Table table_;
    std::set<int> edges_; // of table_'s cells
};

} // namespace formats::rtf
