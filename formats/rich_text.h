#pragma once

// The content of the description box as the readers produce it: paragraphs
// of runs of UTF-8 text, each with its character format. Left unset, a
// format field means "the box's own" (font, size, colour).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace formats {

// Where a run stands against the line: \super and \sub as the box draws
// them (smaller, raised or lowered).
enum class VerticalPosition : std::uint8_t { Baseline, Super, Sub };

struct CharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<int> sizeHalfPoints; // \fsN
    std::optional<std::string> fontFamily; // from the font table
    std::optional<std::string> fontAlternate; // the entry's \falt, for a family the machine lacks
    std::optional<std::uint32_t> color; // 0xRRGGBB, \cfN
    std::optional<std::uint32_t> background; // 0xRRGGBB, \highlightN / \cbN
    // Raised, lowered and capitalised text.
    VerticalPosition position = VerticalPosition::Baseline;
    int raiseHalfPoints = 0; // \upN, -\dnN: the baseline moved at the run's size
    bool caps = false; // \caps
    bool smallCaps = false; // \scaps
    bool operator==(const CharFormat &) const = default;
};

enum class Alignment { Left, Right, Center, Justify };

// A tab stop (\txN after \tqc, \tqr or \tqdec), from the text's left edge.
enum class TabKind : std::uint8_t { Left, Center, Right, Decimal };
struct TabStop {
    int positionTwips = 0;
    TabKind kind = TabKind::Left;
    auto operator<=>(const TabStop &) const = default;
};

struct TextRun {
    std::string text; // UTF-8; a tab is '\t', a line break inside the paragraph is '\n'
    CharFormat format;
    // A picture in the text: its index in RichDocument::pictures; the run's
    // text is then empty.
    std::optional<std::size_t> picture = std::nullopt;
};

struct Paragraph {
    Alignment alignment = Alignment::Left;
    int leftIndentTwips = 0;
    int rightIndentTwips = 0;
    int firstIndentTwips = 0;
    int spaceBeforeTwips = 0; // \sbN
    int spaceAfterTwips = 0; // \saN
    std::vector<TextRun> runs; // none in an empty paragraph
    // Tab stops and line spacing.
    std::vector<TabStop> tabs;
    int lineSpacingTwips = 0; // \slN: 0 single, above 0 at least, below 0 exactly
    bool lineSpacingMultiple = false; // \slmult1: \slN is N/240 of a line
    // A list item's number or bullet (\listtext, \pntext or made from \pn),
    // shown in the hanging indent before the runs; none in other paragraphs.
    std::vector<TextRun> marker;
    // A paragraph that stands for a table: its index in
    // RichDocument::tables; the paragraph has no runs.
    std::optional<std::size_t> table = std::nullopt;
};

// A table, row by row, each cell with its own right edge as the writer
// gave it (rows need not share their columns).
struct CellBorder {
    int widthTwips = 0; // 0: no border on that side
    std::optional<std::uint32_t> color; // 0xRRGGBB; unset: the text's colour
};

// A cell's part in a merge of cells above one another (\clvmgf starts
// one, \clvmrg continues it): a continuing cell is shown as part of the
// first.
enum class VerticalMerge : std::uint8_t { None, First, Continue };

// Where a cell's text stands between its top and bottom (\clvertalt/c/b).
enum class CellAlignment : std::uint8_t { Top, Center, Bottom };

struct TableCell {
    int rightTwips = 0; // \cellx: the right edge, from the row's origin
    VerticalMerge verticalMerge = VerticalMerge::None;
    CellAlignment verticalAlignment = CellAlignment::Top;
    CellBorder top, left, bottom, right;
    std::optional<std::uint32_t> shading; // \clcbpat
    std::optional<int> paddingTwips[4]; // top, left, bottom, right (\clpad)
    std::vector<Paragraph> paragraphs; // at least one
};

struct TableRow {
    int leftTwips = 0; // \trleft: where the first cell starts
    int gapTwips = 0; // \trgaph: half the space between two cells' text
    Alignment alignment = Alignment::Left; // \trql, \trqc, \trqr
    int heightTwips = 0; // \trrhN: 0 as tall as its text, above 0 at least, below 0 exactly
    std::vector<TableCell> cells;
};

struct Table {
    std::vector<TableRow> rows;
    // The grid the rows are laid on: its left edge (the leftmost row's
    // start) and the distinct right edges of all cells, ascending.
    int leftTwips = 0;
    std::vector<int> columnEdgesTwips;
};

enum class PictureFormat { Png, Jpeg, Dib, Wmf, Emf };

// A picture in the text, its data as written, not yet decoded.
struct Picture {
    PictureFormat format = PictureFormat::Png;
    std::vector<std::uint8_t> data;
    // The size it is shown at, in twips (the goal size, scaled); 0 when the
    // document gives none and the picture's own size decides.
    int widthTwips = 0;
    int heightTwips = 0;
    // What is cut away at each side (\piccropl, t, r, b), in ten-thousandths
    // of the whole picture's width or height; the shown size is that of
    // the rest.
    struct Crop {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Crop &) const = default;
    } crop;
};

// A picture the document holds but the box cannot show, with why; its
// place in the text stays (an empty rectangle of its size, if it has one).
struct RefusedPicture {
    std::optional<std::size_t> picture; // unset: not even read into pictures
    std::string reason;
};

// A successful read always yields at least one paragraph.
struct RichDocument {
    std::vector<Paragraph> paragraphs;
    int defaultTabTwips = 720; // \deftabN: half an inch unless the document says
    // The size of text that names none; unset: the box's own (plain text).
    std::optional<int> defaultSizeHalfPoints;
    std::vector<Table> tables;
    std::vector<Picture> pictures;
    std::vector<RefusedPicture> refusedPictures;
    std::string plainText() const; // paragraphs joined by '\n', a list text and its tab before the runs
};

// What a reader may build before it gives up on the bytes: the memory of
// every paragraph and run, and the text, which the box then holds again as
// UTF-16 and so counts kDocumentTextWeight times its UTF-8 bytes; so that
// neither a flood of paragraph marks nor of format changes nor text can
// exhaust memory. The text alone may take at most kMaxDocumentTextBytes:
// the box lays out and paints what it holds.
inline constexpr std::size_t kMaxDocumentBytes = std::size_t { 320 } << 20;
inline constexpr std::size_t kMaxDocumentTextBytes = std::size_t { 64 } << 20;
inline constexpr std::size_t kDocumentTextWeight = 3;

// Rich text first, then plain code-page text from the start; fails with
// EOutOfResources "Failed to Load Stream" when neither takes the bytes.
RichDocument loadDescription(std::span<const std::uint8_t> bytes);

} // namespace formats
