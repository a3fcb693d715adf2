#pragma once

// The content of the description box as the readers produce it: paragraphs
// of runs of UTF-8 text, each with its character format. Left unset, a
// format field means "the box's own" (font, size, colour).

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
    std::optional<int> sizeHalfPoints;       // \fsN
    std::optional<std::string> fontFamily;   // from the font table
    std::optional<std::uint32_t> color;      // 0xRRGGBB, \cfN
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
    std::vector<TextRun> runs;
};

struct RichDocument {
    std::vector<Paragraph> paragraphs;
    std::string plainText() const; // paragraphs joined by '\n'
};

// Rich text first, then plain code-page text from the start; fails with
// EOutOfResources "Failed to Load Stream" when neither takes the bytes.
RichDocument loadDescription(std::span<const std::uint8_t> bytes);

} // namespace formats
