#pragma once

// How a rich description will look in the box, for the warnings of what
// the visitor will not see as written: text too close in colour to what
// it is drawn on, and fonts the machine does not have.

#include "formats/rich_text.h"

#include <QFont>
#include <cstdint>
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

} // namespace datacheck
