#include "formats/rtf/table_builder.h"

#include "formats/rtf/rtf_reader.h"

#include <algorithm>
#include <string>

namespace formats::rtf {

namespace {

int clampTwips(std::optional<int> param, int low)
{
    return std::clamp(param.value_or(0), low, kMaxIndentTwips);
}

// The width of a border: \brdrwN is in twips, at most 75 (a word
// processor's widest).
int borderWidth(std::optional<int> param)
{
    return std::clamp(param.value_or(0), 1, 75);
}

} // namespace

bool TableBuilder::definitionWord(const DocumentTables &tables, Word word, std::optional<int> param)
{
    switch (word) {
    case Word::RowDefaults:
        definition_ = TableRow {};
        pending_ = TableCell {};
        joinsLeft_.clear();
        pendingJoins_ = false;
        border_ = nullptr;
        return true;
    case Word::CellEdge: {
        if (definition_.cells.size() < kMaxRowCells) {
            pending_.rightTwips = clampTwips(param, -kMaxIndentTwips);
            definition_.cells.push_back(std::move(pending_));
            joinsLeft_.push_back(pendingJoins_ && definition_.cells.size() > 1);
        }
        pending_ = TableCell {};
        pendingJoins_ = false;
        border_ = nullptr;
        return true;
    }
    case Word::CellMergeFirst:
        pendingJoins_ = false;
        return true;
    case Word::CellMergeNext:
        pendingJoins_ = true;
        return true;
    case Word::CellVerticalMergeFirst:
        pending_.verticalMerge = VerticalMerge::First;
        return true;
    case Word::CellVerticalMergeNext:
        pending_.verticalMerge = VerticalMerge::Continue;
        return true;
    case Word::CellAlignTop:
        pending_.verticalAlignment = CellAlignment::Top;
        return true;
    case Word::CellAlignCenter:
        pending_.verticalAlignment = CellAlignment::Center;
        return true;
    case Word::CellAlignBottom:
        pending_.verticalAlignment = CellAlignment::Bottom;
        return true;
    case Word::RowHeight:
        definition_.heightTwips = clampTwips(param, -kMaxIndentTwips);
        return true;
    case Word::CellBorderTop:
        border_ = &pending_.top;
        return true;
    case Word::CellBorderLeft:
        border_ = &pending_.left;
        return true;
    case Word::CellBorderBottom:
        border_ = &pending_.bottom;
        return true;
    case Word::CellBorderRight:
        border_ = &pending_.right;
        return true;
    case Word::OtherBorder:
        border_ = nullptr;
        return true;
    case Word::BorderStyle:
        if (border_ && border_->widthTwips == 0)
            border_->widthTwips = 15; // a style without \brdrw: a hairline
        return true;
    case Word::BorderNone:
        if (border_)
            *border_ = CellBorder {};
        return true;
    case Word::BorderWidth:
        if (border_)
            border_->widthTwips = borderWidth(param);
        return true;
    case Word::BorderColor:
        if (border_ && param && *param >= 0 && static_cast<std::size_t>(*param) < tables.colors.size())
            border_->color = tables.colors[*param];
        return true;
    case Word::CellShading:
        if (param && *param >= 0 && static_cast<std::size_t>(*param) < tables.colors.size())
            pending_.shading = tables.colors[*param];
        return true;
    case Word::CellPaddingTop:
        pending_.paddingTwips[0] = clampTwips(param, 0);
        return true;
    case Word::CellPaddingLeft:
        pending_.paddingTwips[1] = clampTwips(param, 0);
        return true;
    case Word::CellPaddingBottom:
        pending_.paddingTwips[2] = clampTwips(param, 0);
        return true;
    case Word::CellPaddingRight:
        pending_.paddingTwips[3] = clampTwips(param, 0);
        return true;
    case Word::RowGap:
        definition_.gapTwips = clampTwips(param, 0);
        return true;
    case Word::RowLeft:
        definition_.leftTwips = clampTwips(param, -kMaxIndentTwips);
        return true;
    case Word::RowAlignLeft:
        definition_.alignment = Alignment::Left;
        return true;
    case Word::RowAlignCenter:
        definition_.alignment = Alignment::Center;
        return true;
    case Word::RowAlignRight:
        definition_.alignment = Alignment::Right;
        return true;
    default:
        return false;
    }
}

void TableBuilder::endCell()
{
    if (cell_.empty()) {
        budget_.charge(sizeof(Paragraph));
        cell_.emplace_back();
    }
    // Past a row's cells, the text joins the last.
    if (rowCells_.size() >= kMaxRowCells) {
        for (Paragraph &p : cell_)
            rowCells_.back().push_back(std::move(p));
    } else {
        budget_.charge(sizeof(TableCell));
        rowCells_.push_back(std::move(cell_));
    }
    cell_.clear();
}

void TableBuilder::endRow()
{
    if (!cell_.empty())
        endCell();
    if (rowCells_.empty())
        return;
    TableRow row = definition_;
    row.cells.resize(rowCells_.size());
    // Each cell ends right of the one before: a cell the definition lacks,
    // or whose edge is not past its neighbour's, takes an inch, or a pixel.
    int edge = row.leftTwips;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        TableCell &cell = row.cells[i];
        if (i >= definition_.cells.size())
            cell.rightTwips = edge + 1440;
        cell.rightTwips = std::min(std::max(cell.rightTwips, edge + 15), 2 * kMaxIndentTwips);
        edge = cell.rightTwips;
        cell.paragraphs = std::move(rowCells_[i]);
    }
    rowCells_.clear();
    joinMerged(row);

    if (counts_.cells + row.cells.size() > kMaxTableCells) {
        flushAsParagraphs(row);
        return;
    }
    std::set<int> edges = edges_;
    for (const TableCell &cell : row.cells)
        edges.insert(cell.rightTwips);
    if (!table_.rows.empty() && counts_.grid + (table_.rows.size() + 1) * edges.size() > kMaxTableGrid) {
        close();
        edges.clear();
        for (const TableCell &cell : row.cells)
            edges.insert(cell.rightTwips);
    }
    if (counts_.grid + edges.size() > kMaxTableGrid) {
        flushAsParagraphs(row);
        return;
    }
    counts_.cells += row.cells.size();
    table_.leftTwips = table_.rows.empty() ? row.leftTwips : std::min(table_.leftTwips, row.leftTwips);
    edges_ = std::move(edges);
    table_.rows.push_back(std::move(row));
}

namespace {

bool blank(const std::vector<Paragraph> &paragraphs)
{
    for (const Paragraph &p : paragraphs)
        for (const TextRun &run : p.runs)
            if (run.picture || run.text.find_first_not_of(" \t") != std::string::npos)
                return false;
    return true;
}

} // namespace

// A cell merged into the one on its left (\clmrg after \clmgf) widens it
// to its own right edge; text it holds, which a writer rarely leaves
// there, follows the first cell's.
void TableBuilder::joinMerged(TableRow &row)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        TableCell &cell = row.cells[i];
        if (kept > 0 && i < joinsLeft_.size() && joinsLeft_[i]) {
            TableCell &first = row.cells[kept - 1];
            first.rightTwips = cell.rightTwips;
            first.right = cell.right;
            if (!blank(cell.paragraphs))
                for (Paragraph &p : cell.paragraphs)
                    first.paragraphs.push_back(std::move(p));
            continue;
        }
        if (kept != i)
            row.cells[kept] = std::move(cell);
        ++kept;
    }
    row.cells.resize(kept);
}

void TableBuilder::emit(Paragraph &&paragraph)
{
    if (outer_)
        outer_->addParagraph(std::move(paragraph));
    else
        doc_.paragraphs.push_back(std::move(paragraph));
}

void TableBuilder::flushAsParagraphs(TableRow &row)
{
    close();
    for (TableCell &cell : row.cells)
        for (Paragraph &p : cell.paragraphs)
            emit(std::move(p));
}

void TableBuilder::close()
{
    if (!cell_.empty() || !rowCells_.empty())
        endRow();
    if (table_.rows.empty())
        return;
    table_.columnEdgesTwips.assign(edges_.begin(), edges_.end());
    counts_.grid += table_.rows.size() * edges_.size();
    budget_.charge(sizeof(Table) + sizeof(Paragraph) + edges_.size() * sizeof(int));
    Paragraph stand;
    stand.table = doc_.tables.size();
    doc_.tables.push_back(std::move(table_));
    emit(std::move(stand));
    table_ = Table {};
    edges_.clear();
}

} // namespace formats::rtf
