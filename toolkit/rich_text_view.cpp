// One unit over 600 lines: the paragraph, list, table and picture writers
// all write through one BlockWriter and one cache of character formats,
// which live in this file's unnamed namespace so that nothing else can make
// blocks behind the document budget's back. The seam to split along, when
// it grows further, is the formats (BlockLayout, BlockFormats, CharFormats)
// against the writers.
#include "toolkit/rich_text_view.h"

#include "formats/rich_text.h"
#include "toolkit/font_families.h"
#include "toolkit/graphics.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QStringList>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace vcl {

namespace {

// The box draws at 96 dpi: 15 twips to the pixel.
qreal twipsToPixels(int twips)
{
    return twips / 15.0;
}

QColor rgb(std::uint32_t value)
{
    return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

// What a block's format is made of, in twips.
struct BlockLayout {
    formats::Alignment alignment = formats::Alignment::Left;
    int left = 0, right = 0, first = 0, before = 0, after = 0;
    std::vector<formats::TabStop> tabs;
    int lineSpacing = 0;
    bool lineMultiple = false;
    auto operator<=>(const BlockLayout &) const = default;
};

BlockLayout layoutOf(const formats::Paragraph &paragraph)
{
    return { paragraph.alignment, paragraph.leftIndentTwips, paragraph.rightIndentTwips, paragraph.firstIndentTwips,
        paragraph.spaceBeforeTwips, paragraph.spaceAfterTwips, paragraph.tabs, paragraph.lineSpacingTwips,
        paragraph.lineSpacingMultiple };
}

// A paragraph's tab stops as the box's layout takes them: from where the
// paragraph's first line starts, where the document measures them from the
// text's left edge (tabs are met on a first line: a list's, a price list's).
// A hanging indent is a stop of its own, so that the text after a list's
// number starts at the indent.
QList<QTextOption::Tab> tabsOf(const BlockLayout &layout)
{
    QList<QTextOption::Tab> tabs;
    const int start = layout.left + layout.first;
    if (layout.first < 0)
        tabs.append(QTextOption::Tab(twipsToPixels(-layout.first), QTextOption::LeftTab));
    for (const formats::TabStop &stop : layout.tabs) {
        const qreal at = twipsToPixels(stop.positionTwips - start);
        if (at <= 0)
            continue;
        switch (stop.kind) {
        case formats::TabKind::Left:
            tabs.append(QTextOption::Tab(at, QTextOption::LeftTab));
            break;
        case formats::TabKind::Center:
            tabs.append(QTextOption::Tab(at, QTextOption::CenterTab));
            break;
        case formats::TabKind::Right:
            tabs.append(QTextOption::Tab(at, QTextOption::RightTab));
            break;
        case formats::TabKind::Decimal:
            // Russian amounts part their decimals with a comma.
            tabs.append(QTextOption::Tab(at, QTextOption::DelimiterTab, QLatin1Char(',')));
            break;
        }
    }
    std::sort(tabs.begin(), tabs.end(), [](const auto &a, const auto &b) { return a.position < b.position; });
    return tabs;
}

QTextBlockFormat blockFormat(const BlockLayout &layout)
{
    QTextBlockFormat format;
    switch (layout.alignment) {
    case formats::Alignment::Left:
        format.setAlignment(Qt::AlignLeft);
        break;
    case formats::Alignment::Right:
        format.setAlignment(Qt::AlignRight);
        break;
    case formats::Alignment::Center:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case formats::Alignment::Justify:
        format.setAlignment(Qt::AlignJustify);
        break;
    }
    format.setLeftMargin(twipsToPixels(layout.left));
    format.setRightMargin(twipsToPixels(layout.right));
    format.setTextIndent(twipsToPixels(layout.first));
    format.setTopMargin(twipsToPixels(layout.before));
    format.setBottomMargin(twipsToPixels(layout.after));
    if (!layout.tabs.empty() || layout.first < 0)
        format.setTabPositions(tabsOf(layout));
    if (layout.lineMultiple && layout.lineSpacing != 0)
        format.setLineHeight(std::abs(layout.lineSpacing) * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
    else if (layout.lineSpacing > 0)
        format.setLineHeight(twipsToPixels(layout.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (layout.lineSpacing < 0)
        format.setLineHeight(twipsToPixels(-layout.lineSpacing), QTextBlockFormat::FixedHeight);
    return format;
}

// The block formats of a document, each made once.
class BlockFormats {
public:
    const QTextBlockFormat &of(const BlockLayout &layout)
    {
        auto found = formats_.find(layout);
        if (found == formats_.end())
            found = formats_.emplace(layout, blockFormat(layout)).first;
        return found->second;
    }

private:
    std::map<BlockLayout, QTextBlockFormat> formats_;
};

// The character formats of a document's runs, each made once; the fonts
// they ask for are held to the caps of the header.
class CharFormats {
public:
    CharFormats(const QFont &boxFont, const QColor &boxColor, std::optional<int> defaultSizeHalfPoints)
        : boxFont_(boxFont)
        , boxColor_(boxColor)
        , defaultSize_(defaultSizeHalfPoints)
    {
    }

    // Runs that differ only in what the caps take from them share one.
    const QTextCharFormat &of(const formats::CharFormat &run)
    {
        // Runs mostly come in the format of the run before.
        if (last_ && run == last_->first)
            return *last_->second;
        auto found = asked_.find(run);
        if (found == asked_.end()) {
            const formats::CharFormat shown = capped(run);
            auto made = made_.find(shown);
            if (made == made_.end())
                made = made_.emplace(shown, make(shown)).first;
            found = asked_.emplace(run, &made->second).first;
        }
        last_ = &*found;
        return *found->second;
    }

private:
    struct Less {
        bool operator()(const formats::CharFormat &a, const formats::CharFormat &b) const
        {
            return std::tie(a.bold, a.italic, a.underline, a.strike, a.sizeHalfPoints, a.fontFamily, a.fontAlternate,
                       a.color, a.background, a.position, a.raiseHalfPoints, a.caps, a.smallCaps)
                < std::tie(b.bold, b.italic, b.underline, b.strike, b.sizeHalfPoints, b.fontFamily, b.fontAlternate,
                    b.color, b.background, b.position, b.raiseHalfPoints, b.caps, b.smallCaps);
        }
    };
    using FontKey = std::tuple<std::string, int, bool, bool>; // family, pixel size, bold, italic

    // Whether `value` may join the distinct values already in `seen`.
    template <typename T> static bool admit(std::set<T> &seen, const T &value, int cap)
    {
        if (seen.contains(value))
            return true;
        if (static_cast<int>(seen.size()) >= cap)
            return false;
        seen.insert(value);
        return true;
    }

    static int pixelsOf(int halfPoints) { return std::max(1, (halfPoints * 96 + 72) / 144); }

    // The run with the family and size it may have.
    formats::CharFormat capped(formats::CharFormat run)
    {
        if (!run.sizeHalfPoints)
            run.sizeHalfPoints = defaultSize_;
        if (run.fontFamily && !admit(families_, *run.fontFamily, kMaxFontFamilies))
            run.fontFamily.reset();
        if (!run.fontFamily)
            run.fontAlternate.reset();
        if (run.sizeHalfPoints && !admit(sizes_, pixelsOf(*run.sizeHalfPoints), kMaxFontSizes))
            run.sizeHalfPoints.reset();
        if ((run.fontFamily || run.sizeHalfPoints)
            && !admit(fonts_,
                FontKey { run.fontFamily.value_or(""), run.sizeHalfPoints ? pixelsOf(*run.sizeHalfPoints) : 0, run.bold,
                    run.italic },
                kMaxFonts)) {
            run.fontFamily.reset();
            run.fontAlternate.reset();
            run.sizeHalfPoints.reset();
        }
        return run;
    }

    // The families a run asks for. A name the desktop resolves, itself or
    // by the face its font configuration substitutes (the metric-compatible
    // faces of the common Windows fonts), is shown in that face alone, so
    // that no family after it is taken first. Cyrillic files name fonts as
    // Windows lists them for that script ("Arial CYR"), which Windows shows
    // in the plain family; the entry's \falt serves where the name finds
    // nothing; a name nothing matches shows in the box's font.
    QStringList familiesOf(const formats::CharFormat &run) const
    {
        QStringList names = FontFamilies::candidates(QString::fromStdString(*run.fontFamily),
            run.fontAlternate ? std::optional(QString::fromStdString(*run.fontAlternate)) : std::nullopt);
        for (const QString &candidate : names)
            if (const std::optional<QString> family = FontFamilies::resolve(candidate))
                return { *family };
        names.append(boxFont_.families().value(0, boxFont_.family()));
        return names;
    }

    QTextCharFormat make(const formats::CharFormat &run)
    {
        QFont font = boxFont_;
        if (run.fontFamily)
            font.setFamilies(familiesOf(run));
        if (run.sizeHalfPoints)
            font.setPixelSize(pixelsOf(*run.sizeHalfPoints));
        if (run.bold)
            font.setWeight(QFont::Bold);
        if (run.italic)
            font.setItalic(true);
        if (run.underline)
            font.setUnderline(true);
        if (run.strike)
            font.setStrikeOut(true);
        if (run.caps)
            font.setCapitalization(QFont::AllUppercase);
        else if (run.smallCaps)
            font.setCapitalization(QFont::SmallCaps);

        QTextCharFormat format;
        format.setFont(font);
        const QColor color = run.color ? rgb(*run.color) : boxColor_;
        format.setForeground(color);
        if (hasWeakBold(font))
            format.setTextOutline(weakBoldOutline(color));
        if (run.background)
            format.setBackground(rgb(*run.background));
        if (run.position == formats::VerticalPosition::Super)
            format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (run.position == formats::VerticalPosition::Sub)
            format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        if (run.raiseHalfPoints != 0) {
            // \upN moves the baseline by N half-points; the box moves it by
            // a share of the font's height.
            const qreal size = run.sizeHalfPoints ? *run.sizeHalfPoints : boxFont_.pixelSize() * 1.5;
            if (size > 0)
                format.setBaselineOffset(std::clamp(run.raiseHalfPoints * 100.0 / size, -100.0, 100.0));
        }
        return format;
    }

    QFont boxFont_;
    QColor boxColor_;
    std::optional<int> defaultSize_; // the document's, for runs that name none
    std::map<formats::CharFormat, const QTextCharFormat *, Less> asked_;
    const std::pair<const formats::CharFormat, const QTextCharFormat *> *last_ = nullptr;
    std::map<formats::CharFormat, QTextCharFormat, Less> made_;
    std::set<std::string> families_;
    std::set<int> sizes_;
    std::set<FontKey> fonts_;
};

// A line break inside a paragraph must not become a new block.
QString runText(std::string_view utf8)
{
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    return text;
}

// The end of the stretch of a run's UTF-8 text that starts at `start`: up
// to 64 KB, ending between characters.
std::size_t stretchEnd(const std::string &utf8, std::size_t start)
{
    constexpr std::size_t kStretch = 64 * 1024;
    if (utf8.size() - start <= kStretch)
        return utf8.size();
    std::size_t end = start + kStretch;
    while (end > start + 1 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

// UTF-16 units of UTF-8 text: one per character, two for those past U+FFFF.
std::size_t utf16Length(const std::string &utf8)
{
    std::size_t length = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        length += (byte & 0xC0) != 0x80; // not a continuation byte
        length += byte >= 0xF0;
    }
    return length;
}

// Where to end a piece of at most `room` units taken from text at `from`:
// after the last line break or space of its final stretch, else at the
// room's end (never inside a surrogate pair).
qsizetype cutAt(const QString &text, qsizetype from, qsizetype room)
{
    if (room <= 0)
        return from;
    const qsizetype end = from + room;
    const qsizetype lowest = std::max(from, end - 1024);
    for (qsizetype i = end; i > lowest; --i) {
        const QChar c = text.at(i - 1);
        if (c == QChar::LineSeparator || c.isSpace())
            return i;
    }
    return text.at(end - 1).isHighSurrogate() && end - 1 > from ? end - 1 : end;
}

// Writes blocks and runs through one cursor, gathering consecutive text of
// one format, paragraph separators included, into one insertion: the
// cursor's cost is per call, and a plain-text file is then a single one.
// Formats are told apart by identity: each comes from its cache once.
class BlockWriter {
public:
    explicit BlockWriter(QTextCursor cursor)
        : cursor_(std::move(cursor))
    {
    }

    // A picture, or the table of a paragraph, goes in at the cursor.
    QTextCursor &cursor()
    {
        flush();
        open_ = {};
        return cursor_;
    }

    // Whether a paragraph of `units` UTF-16 units, all in the character
    // format `chars`, may go on the current block as its next line: the
    // block holds only whole paragraphs of its block format and of that one
    // character format, and the line fits within a block's length and
    // lines. If so, the line break is written.
    bool joinLine(const QTextBlockFormat &block, const QTextCharFormat &chars, qsizetype units)
    {
        if (open_.block != &block || open_.chars != &chars || open_.units + 1 + units > kMaxBlockLength
            || open_.lines >= kMaxBlockLines)
            return false;
        text(QStringView(u"\u2028"), chars);
        open_.units += 1 + units;
        ++open_.lines;
        return true;
    }
    // The block just begun holds a whole paragraph of that size in one
    // character format, and may take the next ones as lines (see joinLine).
    void openForLines(const QTextBlockFormat &block, const QTextCharFormat &chars, qsizetype units)
    {
        open_ = { &block, &chars, units, 1 };
    }

    void firstBlock(const QTextBlockFormat &block, const QTextCharFormat &chars)
    {
        cursor_.setBlockFormat(block);
        cursor_.setBlockCharFormat(chars);
        block_ = &block;
        format_ = &chars;
    }

    void newBlock(const QTextBlockFormat &block, const QTextCharFormat &chars)
    {
        open_ = {};
        if (&block == block_ && &chars == format_) {
            pending_ += QChar::ParagraphSeparator;
            return;
        }
        flush();
        cursor_.insertBlock(block, chars);
        block_ = &block;
        format_ = &chars;
    }

    void text(QStringView text, const QTextCharFormat &chars)
    {
        if (&chars != format_) {
            flush();
            format_ = &chars;
        }
        pending_.append(text);
        if (pending_.size() >= kMaxPending)
            flush();
    }

    void flush()
    {
        if (!pending_.isEmpty())
            cursor_.insertText(pending_, *format_);
        pending_.clear();
    }

private:
    // A long text goes in a megabyte at a time rather than be held twice.
    static constexpr qsizetype kMaxPending = 1 << 20;

    QTextCursor cursor_;
    const QTextBlockFormat *block_ = nullptr;
    const QTextCharFormat *format_ = nullptr;
    QString pending_;
    struct OpenBlock {
        const QTextBlockFormat *block = nullptr;
        const QTextCharFormat *chars = nullptr;
        qsizetype units = 0;
        std::size_t lines = 0;
    } open_;
};

// Writes the document's paragraphs, tables and pictures through a block
// writer: a table's cells each through one of their own.
class ContentWriter {
public:
    QTextDocument &doc;
    const formats::RichDocument &content;
    CharFormats &formats;
    BlockFormats &blocks;
    std::span<const QImage> pictures;
    qreal maxWidth; // pixels; none when not positive
    QColor textColor;
    // A table in a table's cell comes before it in the document's tables:
    // one at or past this index is not shown, so no table holds itself.
    BlockPacking packing = BlockPacking::PerParagraph;
    std::size_t tablesBefore = SIZE_MAX;
    QColor boxColor() const { return textColor; }

    void paragraph(BlockWriter &out, const formats::Paragraph &paragraph, bool &first)
    {
        if (paragraph.table && *paragraph.table < std::min(content.tables.size(), tablesBefore)) {
            const std::size_t outer = std::exchange(tablesBefore, *paragraph.table);
            table(out, content.tables[*paragraph.table], first);
            tablesBefore = outer;
            return;
        }
        // An empty paragraph keeps the box's font, so its line has the
        // box's height.
        const QTextCharFormat &boxFormat = formats.of(formats::CharFormat {});
        const QTextCharFormat &blockChars
            = paragraph.runs.empty() ? boxFormat : formats.of(paragraph.runs.front().format);
        std::size_t length = 0;
        for (const formats::TextRun &run : paragraph.runs)
            length += utf16Length(run.text);
        // A paragraph cut in pieces: its first-line indent and space before
        // go to the first, its space after to the last.
        BlockLayout head = layoutOf(paragraph), middle = head, tail = head;
        if (length > static_cast<std::size_t>(kMaxBlockLength) || paragraph.runs.size() > kMaxBlockRuns) {
            head.after = 0;
            middle.first = middle.before = middle.after = 0;
            tail.first = tail.before = 0;
        }
        const bool line = packing == BlockPacking::Lines && isLine(paragraph, head, blockChars, length);
        if (line && !first && out.joinLine(blocks.of(head), blockChars, static_cast<qsizetype>(length))) {
            for (const formats::TextRun &run : paragraph.runs)
                out.text(runText(run.text), blockChars);
            return;
        }
        if (first) {
            out.firstBlock(blocks.of(head), blockChars);
            first = false;
        } else {
            out.newBlock(blocks.of(head), blockChars);
        }
        std::size_t left = length;
        qsizetype used = 0; // units in the current piece
        // A list item's number or bullet, and the tab to the item's text.
        for (const formats::TextRun &run : paragraph.marker) {
            const QString text = runText(run.text);
            out.text(text, formats.of(run.format));
            used += text.size();
        }
        if (!paragraph.marker.empty()) {
            out.text(u"\t", formats.of(paragraph.marker.back().format));
            ++used;
        }
        std::size_t runs = 0; // runs begun in the current piece
        for (std::size_t r = 0; r < paragraph.runs.size(); ++r) {
            const formats::TextRun &run = paragraph.runs[r];
            const QTextCharFormat &chars = formats.of(run.format);
            if (run.picture) {
                picture(out, *run.picture);
                continue;
            }
            if (runs == kMaxBlockRuns) {
                out.newBlock(
                    blocks.of(paragraph.runs.size() - r > kMaxBlockRuns || left > kMaxBlockLength ? middle : tail),
                    chars);
                used = 0;
                runs = 0;
            }
            ++runs;
            // A long run is converted a stretch at a time, so that it is
            // never held whole in a second form.
            for (std::size_t start = 0; start < run.text.size();) {
                const std::size_t end = stretchEnd(run.text, start);
                const QString text = runText(std::string_view(run.text).substr(start, end - start));
                start = end;
                qsizetype from = 0;
                while (text.size() - from > kMaxBlockLength - used) {
                    const qsizetype cut = cutAt(text, from, kMaxBlockLength - used);
                    out.text(QStringView(text).mid(from, cut - from), chars);
                    left -= static_cast<std::size_t>(cut - from);
                    from = cut;
                    out.newBlock(blocks.of(left > static_cast<std::size_t>(kMaxBlockLength) ? middle : tail), chars);
                    used = 0;
                    runs = 1;
                }
                out.text(QStringView(text).mid(from), chars);
                left -= static_cast<std::size_t>(text.size() - from);
                used += text.size() - from;
            }
        }
        if (line)
            out.openForLines(blocks.of(head), blockChars, static_cast<qsizetype>(length));
    }

private:
    QString noPicture();
    // Whether the paragraph shows the same as a line of a block of such
    // paragraphs: text in one character format (the box's, when empty), no
    // list text, first-line indent or space around it, and short enough
    // for one block. A line break ends a line unstretched, as a paragraph's
    // end does.
    bool isLine(const formats::Paragraph &paragraph, const BlockLayout &layout, const QTextCharFormat &chars,
        std::size_t length)
    {
        if (!paragraph.marker.empty() || layout.first != 0 || layout.before != 0 || layout.after != 0
            || length > static_cast<std::size_t>(kMaxBlockLength))
            return false;
        return std::all_of(paragraph.runs.begin(), paragraph.runs.end(),
            [&](const formats::TextRun &run) { return !run.picture && &formats.of(run.format) == &chars; });
    }
    void picture(BlockWriter &out, std::size_t index);
    void table(BlockWriter &out, const formats::Table &table, bool &first);
    void formatCell(QTextTableCellFormat &format, const formats::TableCell &cell, const formats::TableRow &row) const;
    template <typename Width, typename Brush, typename Style>
    void setBorder(QTextTableCellFormat &format, const formats::CellBorder &border, Width setWidth, Brush setBrush,
        Style setStyle) const
    {
        if (border.widthTwips <= 0)
            return;
        (format.*setWidth)(std::max(1.0, twipsToPixels(border.widthTwips)));
        (format.*setBrush)(QBrush(border.color ? rgb(*border.color) : boxColor()));
        (format.*setStyle)(QTextFrameFormat::BorderStyle_Solid);
    }
    void rowStrut(QTextCursor &at, int heightTwips);
};

// An empty picture, for a place the box keeps empty.
QString ContentWriter::noPicture()
{
    const QString name = QStringLiteral("orvento-picture:none");
    if (!doc.resource(QTextDocument::ImageResource, QUrl(name)).isValid()) {
        QImage none(1, 1, QImage::Format_ARGB32);
        none.fill(Qt::transparent);
        doc.addResource(QTextDocument::ImageResource, QUrl(name), none);
    }
    return name;
}

void ContentWriter::picture(BlockWriter &out, std::size_t index)
{
    if (index >= content.pictures.size())
        return;
    const formats::Picture &source = content.pictures[index];
    const QImage *image = index < pictures.size() && !pictures[index].isNull() ? &pictures[index] : nullptr;
    qreal w = twipsToPixels(source.widthTwips), h = twipsToPixels(source.heightTwips);
    if ((w <= 0 || h <= 0) && image) {
        w = image->width();
        h = image->height();
    }
    if (w <= 0 || h <= 0)
        return;
    if (maxWidth > 0 && w > maxWidth) {
        h = h * maxWidth / w;
        w = maxWidth;
    }
    // A picture the readers refused keeps its place, empty.
    const QString name = image ? QStringLiteral("orvento-picture:%1").arg(index) : noPicture();
    if (image && !doc.resource(QTextDocument::ImageResource, QUrl(name)).isValid())
        doc.addResource(QTextDocument::ImageResource, QUrl(name), *image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(w);
    format.setHeight(h);
    out.cursor().insertImage(format);
}

// Where a cell of a table goes on its grid: its first column and how many
// columns and rows it spans; `lowest` is the cell's index in the last row
// of a merge down.
struct CellPlace {
    std::size_t cell = 0;
    int column = 0, columns = 1, rows = 1;
    std::size_t lowest = 0;
};

// Each row's cells on the table's grid, a cell continuing a merge down
// (one that starts where a merge of the row above starts and ends where it
// ends) folded into the merge's first cell.
std::vector<std::vector<CellPlace>> placeCells(const formats::Table &table)
{
    const std::vector<int> &edges = table.columnEdgesTwips;
    std::vector<std::vector<CellPlace>> places(table.rows.size());
    // The merges down still open, by their first column: the row and place
    // of their first cell.
    std::map<int, std::pair<std::size_t, std::size_t>> open;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const formats::TableRow &row = table.rows[r];
        std::map<int, std::pair<std::size_t, std::size_t>> next;
        int left = row.leftTwips;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            const formats::TableCell &cell = row.cells[i];
            const int from = static_cast<int>(std::upper_bound(edges.begin(), edges.end(), left) - edges.begin());
            const int to
                = static_cast<int>(std::lower_bound(edges.begin(), edges.end(), cell.rightTwips) - edges.begin());
            left = cell.rightTwips;
            if (from > to || to >= static_cast<int>(edges.size()))
                continue;
            if (const auto above = open.find(from);
                cell.verticalMerge == formats::VerticalMerge::Continue && above != open.end()) {
                CellPlace &first = places[above->second.first][above->second.second];
                if (first.columns == to - from + 1) {
                    ++first.rows;
                    first.lowest = i;
                    next.insert(*above);
                    continue;
                }
            }
            places[r].push_back(CellPlace { i, from, to - from + 1, 1, i });
            if (cell.verticalMerge == formats::VerticalMerge::First)
                next[from] = { r, places[r].size() - 1 };
        }
        open = std::move(next);
    }
    return places;
}

// A cell's padding, borders, shading and vertical alignment.
void ContentWriter::formatCell(
    QTextTableCellFormat &format, const formats::TableCell &cell, const formats::TableRow &row) const
{
    const auto pad = [&](int side, int fallback) { return twipsToPixels(cell.paddingTwips[side].value_or(fallback)); };
    format.setTopPadding(pad(0, 0));
    format.setLeftPadding(pad(1, row.gapTwips));
    format.setBottomPadding(pad(2, 0));
    format.setRightPadding(pad(3, row.gapTwips));
    setBorder(format, cell.top, &QTextTableCellFormat::setTopBorder, &QTextTableCellFormat::setTopBorderBrush,
        &QTextTableCellFormat::setTopBorderStyle);
    setBorder(format, cell.left, &QTextTableCellFormat::setLeftBorder, &QTextTableCellFormat::setLeftBorderBrush,
        &QTextTableCellFormat::setLeftBorderStyle);
    setBorder(format, cell.bottom, &QTextTableCellFormat::setBottomBorder, &QTextTableCellFormat::setBottomBorderBrush,
        &QTextTableCellFormat::setBottomBorderStyle);
    setBorder(format, cell.right, &QTextTableCellFormat::setRightBorder, &QTextTableCellFormat::setRightBorderBrush,
        &QTextTableCellFormat::setRightBorderStyle);
    if (cell.shading)
        format.setBackground(rgb(*cell.shading));
    switch (cell.verticalAlignment) {
    case formats::CellAlignment::Center:
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        break;
    case formats::CellAlignment::Bottom:
        format.setVerticalAlignment(QTextCharFormat::AlignBottom);
        break;
    case formats::CellAlignment::Top:
        break;
    }
}

// A row's height (\trrh) as an invisible strut at the start of its first
// cell: the row is at least that tall, taller where the text needs it.
void ContentWriter::rowStrut(QTextCursor &at, int heightTwips)
{
    const qreal h = twipsToPixels(std::abs(heightTwips));
    if (h <= 0)
        return;
    QTextImageFormat strut;
    strut.setName(noPicture());
    strut.setWidth(0);
    strut.setHeight(h);
    strut.setVerticalAlignment(QTextCharFormat::AlignTop);
    at.insertImage(strut);
}

// A table on the grid of its cells' edges: each column as wide as the
// writer gave it, each cell spanning the columns between its edges.
void ContentWriter::table(BlockWriter &out, const formats::Table &table, bool &first)
{
    const std::vector<int> &edges = table.columnEdgesTwips;
    if (table.rows.empty() || edges.empty())
        return;
    if (!first)
        out.newBlock(blocks.of(BlockLayout {}), formats.of(formats::CharFormat {}));
    QTextTableFormat format;
    format.setBorder(0);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setMargin(0);
    // A table wider than the box (a page's width is) is narrowed to it,
    // each column in proportion, rather than cut off at the box's edge.
    const qreal span = twipsToPixels(edges.back() - std::min(table.leftTwips, 0));
    const qreal scale = maxWidth > 0 && span > maxWidth ? maxWidth / span : 1.0;
    QList<QTextLength> widths;
    int left = table.leftTwips;
    for (const int edge : edges) {
        widths.append(QTextLength(QTextLength::FixedLength, twipsToPixels(edge - left) * scale));
        left = edge;
    }
    format.setColumnWidthConstraints(widths);
    switch (table.rows.front().alignment) {
    case formats::Alignment::Center:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case formats::Alignment::Right:
        format.setAlignment(Qt::AlignRight);
        break;
    default:
        format.setAlignment(Qt::AlignLeft);
        format.setLeftMargin(std::max(0.0, twipsToPixels(table.leftTwips) * scale));
        break;
    }
    QTextCursor &at = out.cursor();
    QTextTable *grid = at.insertTable(static_cast<int>(table.rows.size()), static_cast<int>(edges.size()), format);
    const std::vector<std::vector<CellPlace>> places = placeCells(table);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const formats::TableRow &row = table.rows[r];
        const int row_ = static_cast<int>(r);
        // The row's height goes to a cell of this row alone.
        const CellPlace *strut = nullptr;
        for (const CellPlace &place : places[r])
            if (!strut || (strut->rows > 1 && place.rows == 1))
                strut = &place;
        for (const CellPlace &place : places[r]) {
            const formats::TableCell &cell = row.cells[place.cell];
            BlockWriter inCell(grid->cellAt(row_, place.column).firstCursorPosition());
            if (&place == strut && row.heightTwips != 0)
                rowStrut(inCell.cursor(), row.heightTwips);
            bool cellFirst = true;
            for (const formats::Paragraph &p : cell.paragraphs)
                paragraph(inCell, p, cellFirst);
            inCell.flush();
            // Set after the text: the cell's format lives with its first
            // block's character format, which the text sets. A cell merged
            // down takes the bottom border of its lowest.
            QTextTableCellFormat cellFormat = grid->cellAt(row_, place.column).format().toTableCellFormat();
            formatCell(cellFormat, cell, row);
            if (place.rows > 1) {
                const formats::TableCell &lowest = table.rows[r + place.rows - 1].cells[place.lowest];
                setBorder(cellFormat, lowest.bottom, &QTextTableCellFormat::setBottomBorder,
                    &QTextTableCellFormat::setBottomBorderBrush, &QTextTableCellFormat::setBottomBorderStyle);
            }
            grid->cellAt(row_, place.column).setFormat(cellFormat);
        }
    }
    // Merged once the text is in: a cell's text sets the format its span
    // is kept in. The cells a merge covers hold nothing.
    for (std::size_t r = 0; r < places.size(); ++r)
        for (const CellPlace &place : places[r])
            if (place.rows > 1 || place.columns > 1)
                grid->mergeCells(static_cast<int>(r), place.column, place.rows, place.columns);
    // The text goes on in the block after the table.
    at = grid->lastCursorPosition();
    at.movePosition(QTextCursor::NextBlock);
    first = true;
}

} // namespace

void renderRichDocument(QTextDocument &doc, const formats::RichDocument &content, const QFont &boxFont,
    const QColor &boxColor, GlyphCache glyphs, std::span<const QImage> pictures, double width, BlockPacking packing)
{
    // The box is read-only: keeping the old text for undo would only cost
    // memory.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    QTextCursor edit(&doc);
    edit.beginEditBlock();
    // The old text goes inside the same edit block, so a shown box lays out
    // its text once rather than once for the emptied document and again for
    // the new text. The first block is then as a cleared document's.
    edit.select(QTextCursor::Document);
    edit.removeSelectedText();
    edit.setBlockFormat(QTextBlockFormat());
    edit.setBlockCharFormat(QTextCharFormat());

    // The default tab step is the document's (half an inch unless it says).
    // Set only when it changes: setting it lays out the emptied document
    // at once, and a shown box would hide its scroll bar for that, only to
    // show it again for the new text and lay that out again at its width.
    const qreal tabStep = twipsToPixels(content.defaultTabTwips);
    if (doc.defaultTextOption().tabStopDistance() != tabStep) {
        QTextOption option = doc.defaultTextOption();
        option.setTabStopDistance(tabStep);
        doc.setDefaultTextOption(option);
    }

    CharFormats formats(boxFont, boxColor, content.defaultSizeHalfPoints);
    BlockFormats blocks;
    if (width <= 0)
        width = doc.textWidth() - 2 * doc.documentMargin();
    ContentWriter writer { doc, content, formats, blocks, pictures, width, boxColor, packing };
    BlockWriter out { QTextCursor(&doc) };
    bool first = true;
    for (const formats::Paragraph &paragraph : content.paragraphs)
        writer.paragraph(out, paragraph, first);
    out.flush();
    // Set before the layout at the edit's end, which would otherwise drop
    // each block's shaped text and leave the paint to shape it again.
    if (glyphs == GlyphCache::Kept)
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            block.layout()->setCacheEnabled(true);
    edit.endEditBlock();
    doc.setUndoRedoEnabled(undo);
}

} // namespace vcl
