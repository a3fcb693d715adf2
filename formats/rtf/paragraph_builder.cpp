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

std::string &ParagraphBuilder::startRun(std::optional<std::size_t> picture)
{
    budget_.charge(sizeof(TextRun) + (format_.fontFamily ? format_.fontFamily->size() : 0));
    if (++runs_ > kMaxRtfRuns)
        budget_.failed = true;
    paragraph_.runs.push_back(TextRun { {}, format_, picture });
    // A picture's run takes no text: the text after it starts its own.
    continueRun_ = !picture;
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
    if (group.inTable) {
        table_.addParagraph(std::move(paragraph_));
    } else {
        table_.close();
        doc_.paragraphs.push_back(std::move(paragraph_));
    }
    paragraph_ = Paragraph {};
    continueRun_ = false;
}

namespace {

// Blanks between a cell's last paragraph mark and its \cell, as pandoc
// writes them, are no paragraph of their own.
bool blank(const Paragraph &paragraph)
{
    for (const TextRun &run : paragraph.runs)
        if (run.picture || run.text.find_first_not_of(" \t") != std::string::npos)
            return false;
    return true;
}

} // namespace

void ParagraphBuilder::endCell(const GroupState &group)
{
    if (!table_.cellEmpty() && blank(paragraph_)) {
        paragraph_.runs.clear();
        continueRun_ = false;
    }
    if (!paragraph_.runs.empty() || table_.cellEmpty()) {
        GroupState inCell = group;
        inCell.inTable = true;
        endParagraph(inCell);
    }
    table_.endCell();
}

void ParagraphBuilder::endRow(const GroupState &group)
{
    if (!paragraph_.runs.empty())
        endCell(group);
    table_.endRow();
}

std::optional<std::size_t> ParagraphBuilder::picture(const GroupState &group, Picture &&picture, std::string refusal)
{
    if (doc_.pictures.size() >= kMaxPictures) {
        budget_.charge(sizeof(RefusedPicture));
        if (doc_.refusedPictures.size() < 2 * kMaxPictures) // the rest say the same
            doc_.refusedPictures.push_back({ std::nullopt, "more pictures than a document may hold" });
        return std::nullopt;
    }
    const std::size_t index = doc_.pictures.size();
    if (!refusal.empty()) {
        budget_.charge(sizeof(RefusedPicture) + refusal.size());
        // A refused picture of no size has no place to keep.
        if (picture.widthTwips == 0 || picture.heightTwips == 0) {
            doc_.refusedPictures.push_back({ std::nullopt, std::move(refusal) });
            return std::nullopt;
        }
        picture.data.clear();
        doc_.refusedPictures.push_back({ index, std::move(refusal) });
    }
    budget_.charge(sizeof(Picture));
    doc_.pictures.push_back(std::move(picture));
    refreshFormat(group);
    startRun(index);
    return index;
}

RichDocument ParagraphBuilder::finish(const GroupState &group)
{
    // The last paragraph mark of a file is the document's own closing mark,
    // not an empty line after it: a file saved and opened again keeps its
    // line count.
    if (!paragraph_.runs.empty())
        endParagraph(group);
    table_.close();
    if (doc_.paragraphs.empty()) {
        GroupState outside = group;
        outside.inTable = false;
        endParagraph(outside);
    }
    return std::move(doc_);
}

} // namespace formats::rtf
