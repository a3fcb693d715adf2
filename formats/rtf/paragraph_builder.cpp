#include "formats/rtf/paragraph_builder.h"

#include "formats/rtf/rtf_reader.h"

namespace formats::rtf {

void ParagraphBuilder::plainText(const GroupState &group, std::string_view text)
{
    if (budget_.cost + text.size() > kMaxDocumentBytes) {
        budget_.failed = true;
        return;
    }
    runText(group).append(text);
    budget_.charge(text.size());
}

std::string &ParagraphBuilder::startRun()
{
    budget_.charge(sizeof(TextRun) + (format_.fontFamily ? format_.fontFamily->size() : 0)
        + (format_.fontAlternate ? format_.fontAlternate->size() : 0));
    if (++runs_ > kMaxRtfRuns)
        budget_.failed = true;
    paragraph_.runs.push_back(TextRun { {}, format_ });
    continueRun_ = true;
    return paragraph_.runs.back().text;
}

void ParagraphBuilder::takeFormat(const GroupState &group)
{
    formatDirty_ = false;
    CharFormat f;
    f.bold = group.bold;
    f.italic = group.italic;
    f.underline = group.underline;
    f.strike = group.strike;
    f.sizeHalfPoints = group.sizeHalfPoints;
    f.color = group.color;
    f.background = group.background;
    codePage_ = tables_.codePage;
    const std::optional<int> fontIndex = group.font ? group.font : tables_.defaultFont;
    if (fontIndex) {
        if (const auto font = tables_.fonts.find(*fontIndex); font != tables_.fonts.end()) {
            if (!font->second.name.empty())
                f.fontFamily = font->second.name;
            if (f.fontFamily && !font->second.alternate.empty())
                f.fontAlternate = font->second.alternate;
            if (font->second.codePage)
                codePage_ = font->second.codePage;
        }
    }
    continueRun_ = continueRun_ && paragraph_.runs.back().format == f;
    format_ = std::move(f);
}

void ParagraphBuilder::endParagraph(const GroupState &group)
{
    paragraph_.alignment = group.alignment;
    paragraph_.leftIndentTwips = group.leftIndent;
    paragraph_.rightIndentTwips = group.rightIndent;
    paragraph_.firstIndentTwips = group.firstIndent;
    paragraph_.spaceBeforeTwips = group.spaceBefore;
    paragraph_.spaceAfterTwips = group.spaceAfter;
    budget_.charge(sizeof(Paragraph));
    doc_.paragraphs.push_back(std::move(paragraph_));
    paragraph_ = Paragraph {};
    continueRun_ = false;
}

RichDocument ParagraphBuilder::finish(const GroupState &group)
{
    // The last paragraph mark of a file is the document's own closing mark,
    // not an empty line after it: a file saved and opened again keeps its
    // line count.
    if (!paragraph_.runs.empty() || doc_.paragraphs.empty())
        endParagraph(group);
    return std::move(doc_);
}

} // namespace formats::rtf
