#include "formats/rtf/paragraph_builder.h"

#include "formats/rtf/rtf_reader.h"

#include <algorithm>
#include <iterator>

namespace formats::rtf {

void ParagraphBuilder::plainText(const GroupState &group, std::string_view text)
{
    refreshFormat(group);
    // A symbol font's codes are characters of their own, each charged.
    if (symbolFont_ != SymbolFont::None) {
        for (const char c : text)
            character(group, static_cast<unsigned char>(c));
        return;
    }
    if (!budget_.chargeText(text.size()))
        return;
    runText(group).append(text);
}

std::string &ParagraphBuilder::startRun(std::optional<std::size_t> picture)
{
    budget_.charge(sizeof(TextRun) + (format_.fontFamily ? format_.fontFamily->size() : 0)
        + (format_.fontAlternate ? format_.fontAlternate->size() : 0));
    // A run in the format of the run before (the next paragraph's, mostly)
    // is no change of format.
    if (formatChanged_ && ++runs_ > kMaxRtfRuns)
        budget_.failed = true;
    formatChanged_ = false;
    target().push_back(TextRun { {}, format_, picture });
    // A picture's run takes no text: the text after it starts its own.
    continueRun_ = !picture;
    return target().back().text;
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
    f.position = group.position;
    f.raiseHalfPoints = group.raiseHalfPoints;
    f.caps = group.caps;
    f.smallCaps = group.smallCaps;
    codePage_ = tables_.codePage;
    symbolFont_ = SymbolFont::None;
    const std::optional<int> fontIndex = group.font ? group.font : tables_.defaultFont;
    if (fontIndex) {
        if (const auto font = tables_.fonts.find(*fontIndex); font != tables_.fonts.end()) {
            if (!font->second.name.empty())
                f.fontFamily = font->second.name;
            if (f.fontFamily && !font->second.alternate.empty())
                f.fontAlternate = font->second.alternate;
            if (font->second.codePage)
                codePage_ = font->second.codePage;
            symbolFont_ = symbolFontNamed(font->second.name);
        }
    }
    if (!(f == format_))
        formatChanged_ = true;
    continueRun_ = continueRun_ && target().back().format == f;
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
    paragraph_.tabs.assign(group.tabs.begin(), group.tabs.begin() + static_cast<std::ptrdiff_t>(group.tabCount));
    paragraph_.lineSpacingTwips = group.lineSpacing;
    paragraph_.lineSpacingMultiple = group.lineMultiple;
    finishMarker(group);
    budget_.charge(sizeof(Paragraph) + group.tabCount * sizeof(TabStop));
    if (bodyPlace_) {
        // Each note's paragraph is a block of its own.
        if (++blocks_ > kMaxRtfBlocks)
            budget_.failed = true;
        notes_.push_back(std::move(paragraph_));
    } else if (group.inTable && group.tableDepth >= 2) {
        nested_.addParagraph(std::move(paragraph_));
    } else if (group.inTable) {
        nested_.close();
        table_.addParagraph(std::move(paragraph_));
    } else {
        nested_.close();
        table_.close();
        if (ownBlock(paragraph_) && ++blocks_ > kMaxRtfBlocks)
            budget_.failed = true;
        doc_.paragraphs.push_back(std::move(paragraph_));
    }
    paragraph_ = Paragraph {};
    continueRun_ = false;
    inMarker_ = markerDone_ = listItem_ = false;
    numbering_ = {};
}

// Whether the box shows the paragraph in a block of its own, rather than
// as a line of the block of the paragraphs before (see kMaxRtfBlocks).
bool ParagraphBuilder::ownBlock(const Paragraph &p) const
{
    if (p.runs.size() > 1 || !p.marker.empty() || p.firstIndentTwips != 0 || p.spaceBeforeTwips != 0
        || p.spaceAfterTwips != 0 || doc_.paragraphs.empty())
        return true;
    const Paragraph &b = doc_.paragraphs.back();
    // An empty paragraph shows in the box's format.
    static const CharFormat none;
    const auto format
        = [](const Paragraph &of) -> const CharFormat & { return of.runs.empty() ? none : of.runs.front().format; };
    return !(format(p) == format(b)) || b.runs.size() > 1 || p.alignment != b.alignment
        || p.leftIndentTwips != b.leftIndentTwips || p.rightIndentTwips != b.rightIndentTwips || p.tabs != b.tabs
        || p.lineSpacingTwips != b.lineSpacingTwips || p.lineSpacingMultiple != b.lineSpacingMultiple
        || b.table.has_value();
}

namespace {

bool hasText(const std::vector<TextRun> &runs)
{
    for (const TextRun &run : runs)
        if (run.text.find_first_not_of(' ') != std::string::npos)
            return true;
    return false;
}

} // namespace

// The number of a list's item at a level, counted on from the list's item
// before at that level; the levels below start again.
int ParagraphBuilder::count(int list, int level, int start)
{
    const std::pair key { list, level };
    const auto [slot, added] = counters_.try_emplace(key, start);
    if (added)
        budget_.charge(kFontEntryCost);
    else if (slot->second < 32767)
        ++slot->second;
    for (auto deeper = std::next(slot); deeper != counters_.end() && deeper->first.first == key.first;)
        deeper = counters_.erase(deeper);
    return slot->second;
}

// An old-style list's item's number. With \pnprev the outer level's
// number comes first ("2.1."), and the count starts again under each
// outer item.
std::string ParagraphBuilder::numberText(const GroupState &group)
{
    const Numbering &n = numbering_;
    // How deep the item is nested: its \ilvl, or its \pnlvl where it has
    // none (AbiWord writes \pnlvl9 for every nested level).
    const auto depth
        = static_cast<std::size_t>(std::max(group.listLevel, n.level > 0 && n.level < 9 ? n.level - 1 : 0));
    for (std::size_t deeper = depth + 1; deeper < levelTexts_.size(); ++deeper)
        levelTexts_[deeper].clear();
    std::string &shown = levelTexts_[depth];
    if (n.style == Numbering::Style::Bullet) {
        shown.clear();
        return n.before + n.after;
    }
    std::string outer = n.previous && depth > 0 ? levelTexts_[depth - 1] : std::string {};
    const int level = n.level > 0 ? n.level : group.listLevel;
    if (n.previous && outer != outerTexts_[depth])
        counters_.erase({ group.list, level });
    outerTexts_[depth] = outer;
    const int number = count(group.list, level, n.start);
    shown = std::move(outer) + numberInStyle(number, n.style) + n.after;
    return n.before + shown;
}

// The number of an item of a list of the list table: its level's text,
// each level's number in its place, a level above counted where the list
// has had an item at it, else at its first number.
std::string ParagraphBuilder::listNumberText(const ListDefinition &list, const GroupState &group)
{
    const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(group.listLevel), kListLevels - 1);
    const ListLevel &level = list.levels[at];
    const int number = level.numbered && level.style != Numbering::Style::Bullet
        ? count(group.list, static_cast<int>(at), level.start)
        : 0;
    std::string text;
    for (const char c : level.text) {
        const auto which = static_cast<std::size_t>(static_cast<unsigned char>(c));
        if (which >= kListLevels) {
            text.push_back(c);
            continue;
        }
        const ListLevel &of = list.levels[which];
        if (!of.numbered)
            continue;
        int n = of.start;
        if (which == at)
            n = number;
        else if (const auto counted = counters_.find({ group.list, static_cast<int>(which) });
                 counted != counters_.end())
            n = counted->second;
        text += numberInStyle(n, of.style);
    }
    return text;
}

// The list text as shown: the document's where it has any, else made from
// its numbering; at the item's size where it names none (\listtext often
// begins with \plain).
void ParagraphBuilder::finishMarker(const GroupState &group)
{
    std::vector<TextRun> &marker = paragraph_.marker;
    if (!hasText(marker)) {
        marker.clear();
        // A paragraph is numbered as a list's item: one with list text or
        // in a list; one in a list of the list table where it has no list
        // text of its own.
        std::string text;
        bool made = false;
        if (numbering_.set && (listItem_ || group.list > 0)) {
            text = numberText(group);
            made = true;
        } else if (const ListDefinition *list = listItem_ || group.list <= 0 ? nullptr : lists_.of(group.list)) {
            text = listNumberText(*list, group);
            made = !text.empty();
        }
        if (made) {
            CharFormat format = paragraph_.runs.empty() ? CharFormat {} : paragraph_.runs.front().format;
            format.underline = format.strike = false;
            budget_.charge(sizeof(TextRun));
            budget_.chargeText(text.size());
            formatChanged_ = true;
            if (++runs_ > kMaxRtfRuns)
                budget_.failed = true;
            marker.push_back(TextRun { std::move(text), std::move(format) });
        }
    }
    // A list text is a number or a bullet: a long one is the item's text,
    // and is shown as such.
    std::size_t bytes = 0;
    for (const TextRun &run : marker)
        bytes += run.text.size();
    if (bytes > kMaxMarkerBytes || marker.size() > kMaxMarkerRuns) {
        paragraph_.runs.insert(
            paragraph_.runs.begin(), std::make_move_iterator(marker.begin()), std::make_move_iterator(marker.end()));
        marker.clear();
    }
    if (paragraph_.runs.empty())
        return;
    // A list text in plain format (\listtext\pard\plain) is shown in the
    // item's, as the number of a heading is; one with a format of its own
    // keeps it, at the item's size where it names none.
    CharFormat item = paragraph_.runs.front().format;
    item.underline = item.strike = false;
    item.position = VerticalPosition::Baseline;
    item.raiseHalfPoints = 0;
    const std::optional<int> defaultFont = tables_.defaultFont;
    const auto font = defaultFont ? tables_.fonts.find(*defaultFont) : tables_.fonts.end();
    for (TextRun &run : marker) {
        CharFormat own = run.format;
        if (font != tables_.fonts.end() && own.fontFamily == font->second.name) {
            own.fontFamily.reset();
            own.fontAlternate.reset();
        }
        if (own == CharFormat {})
            run.format = item;
        else if (!run.format.sizeHalfPoints)
            run.format.sizeHalfPoints = item.sizeHalfPoints;
    }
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
    if (bodyPlace_) // a note holds no table's cells
        return endParagraph(group);
    // A table in the cell ends with it.
    nested_.close();
    nestedDefinition_ = false;
    endCellOf(table_, group, 1);
}

// The paragraph before a cell's end, if any, ends in the cell of `table`,
// at `depth`.
void ParagraphBuilder::endCellOf(TableBuilder &table, const GroupState &group, std::uint8_t depth)
{
    if (!table.cellEmpty() && blank(paragraph_)) {
        paragraph_.runs.clear();
        continueRun_ = false;
    }
    if (!paragraph_.runs.empty() || table.cellEmpty()) {
        GroupState inCell = group;
        inCell.inTable = true;
        inCell.tableDepth = depth;
        endParagraph(inCell);
    }
    table.endCell();
}

void ParagraphBuilder::endRow(const GroupState &group)
{
    if (bodyPlace_)
        return endParagraph(group);
    if (!paragraph_.runs.empty())
        endCell(group);
    nested_.close();
    table_.endRow();
}

void ParagraphBuilder::endNestedCell(const GroupState &group)
{
    if (bodyPlace_)
        return endParagraph(group);
    endCellOf(nested_, group, 2);
}

void ParagraphBuilder::endNestedRow(const GroupState &group)
{
    if (bodyPlace_)
        return endParagraph(group);
    if (!paragraph_.runs.empty())
        endNestedCell(group);
    nested_.endRow();
    nestedDefinition_ = false;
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

void ParagraphBuilder::beginNote()
{
    bodyPlace_ = BodyPlace { std::move(paragraph_), continueRun_, inMarker_, markerDone_, listItem_, numbering_ };
    paragraph_ = Paragraph {};
    continueRun_ = inMarker_ = markerDone_ = listItem_ = false;
    numbering_ = {};
    formatDirty_ = true;
    // A note whose mark is not the numbered \chftn (a typed "*") still
    // takes a number of its own for a \chftn inside it.
    note_ = std::max(marks_, note_ + 1);
}

void ParagraphBuilder::endNote(const GroupState &group)
{
    if (!bodyPlace_)
        return;
    if (!paragraph_.runs.empty() || !paragraph_.marker.empty())
        endParagraph(group);
    BodyPlace place = std::move(*bodyPlace_);
    bodyPlace_.reset();
    paragraph_ = std::move(place.paragraph);
    continueRun_ = place.continueRun;
    inMarker_ = place.inMarker;
    markerDone_ = place.markerDone;
    listItem_ = place.listItem;
    numbering_ = place.numbering;
    formatDirty_ = true;
}

std::string ParagraphBuilder::noteNumber()
{
    if (!bodyPlace_ && marks_ < 32767)
        ++marks_;
    return std::to_string(bodyPlace_ ? note_ : marks_);
}

RichDocument ParagraphBuilder::finish(const GroupState &group)
{
    // A file cut short inside a note: the note ends with it.
    endNote(group);
    // The last paragraph mark of a file is the document's own closing mark,
    // not an empty line after it: a file saved and opened again keeps its
    // line count.
    if (!paragraph_.runs.empty())
        endParagraph(group);
    nested_.close();
    table_.close();
    if (!notes_.empty()) {
        // An empty line parts the notes from the text.
        budget_.charge(sizeof(Paragraph));
        doc_.paragraphs.emplace_back();
        doc_.paragraphs.insert(
            doc_.paragraphs.end(), std::make_move_iterator(notes_.begin()), std::make_move_iterator(notes_.end()));
        notes_.clear();
    }
    if (doc_.paragraphs.empty()) {
        GroupState outside = group;
        outside.inTable = false;
        endParagraph(outside);
    }
    return std::move(doc_);
}

} // namespace formats::rtf
