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
    bool operator==(const CharFormat &) const = default;
};

enum class Alignment { Left, Right, Center, Justify };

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
};

// A successful read always yields at least one paragraph.
struct RichDocument {
    std::vector<Paragraph> paragraphs;
    std::string plainText() const; // paragraphs joined by '\n'
};

// What a reader may build before it gives up on the bytes: the UTF-8 text
// plus the bookkeeping of every paragraph and run, so that neither a flood
// of paragraph marks nor of format changes can exhaust memory.
inline constexpr std::size_t kMaxDocumentBytes = std::size_t { 64 } << 20;

// Rich text first, then plain code-page text from the start; fails with
// EOutOfResources "Failed to Load Stream" when neither takes the bytes.
RichDocument loadDescription(std::span<const std::uint8_t> bytes);

} // namespace formats
