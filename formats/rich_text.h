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
};

// A successful read always yields at least one paragraph.
struct RichDocument {
    std::vector<Paragraph> paragraphs;
    int defaultTabTwips = 720; // \deftabN: half an inch unless the document says
    std::string plainText() const; // paragraphs joined by '\n', a list text and its tab before the runs
};

// What a reader may build before it gives up on the bytes: the UTF-8 text
// plus the bookkeeping of every paragraph and run, so that neither a flood
// of paragraph marks nor of format changes can exhaust memory.
inline constexpr std::size_t kMaxDocumentBytes = std::size_t { 64 } << 20;

// Rich text first, then plain code-page text from the start; fails with
// EOutOfResources "Failed to Load Stream" when neither takes the bytes.
RichDocument loadDescription(std::span<const std::uint8_t> bytes);

} // namespace formats
