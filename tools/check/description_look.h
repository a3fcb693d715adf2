#pragma once

// How a rich description will look in the box, for the warnings of what
// the visitor will not see as written: text too close in colour to what
// it is drawn on, and fonts the machine does not have.

#include "formats/rich_text.h"

#include <QFont>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datacheck {

// The box's own: its background, its text's colour (0xRRGGBB) and its font.
struct BoxLook {
    std::uint32_t background = 0;
    std::uint32_t text = 0;
    QFont font;
};

// The contrast ratio of two colours, 1 to 21, from their relative
// luminance as the accessibility guidelines define it.
double contrastRatio(std::uint32_t a, std::uint32_t b);

// Under this, text is hard to read against what it is drawn on.
inline constexpr double kMinContrast = 3.0;

// Text of one colour on one ground, under kMinContrast: the first run's
// opening words and how many runs share the pair.
struct LowContrast {
    std::uint32_t text = 0;
    std::uint32_t background = 0;
    enum class Ground { Box, Highlight, Cell } ground = Ground::Box;
    double ratio = 0;
    std::string words; // UTF-8
    int runs = 0;
};
std::vector<LowContrast> lowContrastText(const formats::RichDocument &doc, const BoxLook &look);

// A family the document names that neither the machine nor its font
// configuration knows, with the face the box shows it in instead.
struct MissingFont {
    std::string family; // UTF-8, as the document names it
    std::string shownIn;
    std::string words; // the first text in it
};
std::vector<MissingFont> missingFonts(const formats::RichDocument &doc, const BoxLook &look);

// Paragraphs whose line spacing is set so far under their text's height
// that the lines are drawn over one another (exactly a few twips, as some
// converters write a spacing they misread): the first one and how many.
inline constexpr double kMinLineShare = 0.6;
struct CrampedLines {
    int spacingTwips = 0; // \slN as written: below 0 exactly, above 0 at least or a multiple
    bool multiple = false; // \slmult1: N/240 of a line
    int textTwips = 0; // the height of the first run's text
    std::string words; // its opening words, UTF-8
    int paragraphs = 0;
};
std::optional<CrampedLines> crampedLines(const formats::RichDocument &doc, const BoxLook &look);

} // namespace datacheck
