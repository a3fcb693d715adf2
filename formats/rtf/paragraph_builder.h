#pragma once

// Builds the document's paragraphs from the body's text: a run for each
// change of format, a paragraph for each paragraph mark, with everything
// charged to the budget.

#include "formats/rich_text.h"
#include "formats/rtf/reader_state.h"

#include <string_view>

namespace formats::rtf {

class ParagraphBuilder {
public:
    ParagraphBuilder(const DocumentTables &tables, Budget &budget)
        : tables_(tables)
        , budget_(budget)
    {
    }

    // The group's format may have changed: the next text compares it.
    void formatChanged() { formatDirty_ = true; }
    // The code page the body's bytes decode through in the group's font.
    const vcl::CodePage &codePage(const GroupState &group);

    // One character of text; control characters other than tab and line
    // break show nothing.
    void character(const GroupState &group, char32_t c);
    // Plain ASCII text, taken as it is.
    void plainText(const GroupState &group, std::string_view text);
    void endParagraph(const GroupState &group);
    // The document, its last paragraph stored.
    RichDocument finish(const GroupState &group);

private:
    void refreshFormat(const GroupState &group);
    std::string &runText(const GroupState &group);

    const DocumentTables &tables_;
    Budget &budget_;
    RichDocument doc_;
    Paragraph paragraph_;
    CharFormat format_;
    const vcl::CodePage *codePage_ = &vcl::CodePage::windows1252();
    std::size_t runs_ = 0;
    bool formatDirty_ = true;
    bool continueRun_ = false;
};

} // namespace formats::rtf
