#include "formats/rich_text.h"

#include "formats/plain_text_reader.h"
#include "formats/rtf/rtf_reader.h"
#include "rtl/exceptions.h"

namespace formats {

namespace {

// A table's text: a row a line, its cells apart by tabs; a table in a cell
// (one before it in the document's tables) inline, its cells apart by
// tabs, its rows by blanks.
void appendTable(std::string &text, const std::vector<Table> &tables, std::size_t t, bool nested)
{
    for (std::size_t r = 0; r < tables[t].rows.size(); ++r) {
        if (r > 0)
            text += nested ? ' ' : '\n';
        const TableRow &row = tables[t].rows[r];
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            if (c > 0)
                text += '\t';
            for (std::size_t p = 0; p < row.cells[c].paragraphs.size(); ++p) {
                if (p > 0)
                    text += ' ';
                const Paragraph &paragraph = row.cells[c].paragraphs[p];
                for (const TextRun &run : paragraph.runs)
                    text += run.text;
                if (paragraph.table && *paragraph.table < t)
                    appendTable(text, tables, *paragraph.table, true);
            }
        }
    }
}

} // namespace

std::string RichDocument::plainText() const
{
    std::string text;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            text += '\n';
        for (const TextRun &run : paragraphs[i].marker)
            text += run.text;
        if (!paragraphs[i].marker.empty())
            text += '\t';
        for (const TextRun &run : paragraphs[i].runs)
            text += run.text;
        if (const auto t = paragraphs[i].table; t && *t < tables.size())
            appendTable(text, tables, *t, false);
    }
    return text;
}

RichDocument loadDescription(std::span<const std::uint8_t> bytes)
{
    if (auto rich = readRtf(bytes))
        return std::move(*rich);
    if (auto plain = readPlainText(bytes))
        return std::move(*plain);
    throw vcl::EOutOfResources::loadStreamFailed();
}

} // namespace formats
