#pragma once

// The state the parts of the rich-text reader share: the limits, the
// format each group carries, the tables the document declares and the
// budget of what the document may take.

#include "formats/rich_text.h"
#include "rtl/text_codec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace formats::rtf {

// Word processors cap font names far below this; the cap only keeps a
// hostile font table from growing without end.
inline constexpr std::size_t kMaxFontNameBytes = 128;
inline constexpr std::size_t kMaxColorEntries = 4096;
inline constexpr int kMaxFontSizeHalfPoints = 3276; // 1638 pt, the largest a word processor offers
inline constexpr int kMaxIndentTwips = 31680; // 22 inches, wider than any page
inline constexpr int kMaxUnicodeSkip = 255;
inline constexpr std::size_t kMaxTabStops = 64; // a paragraph's, as many as a word processor sets
inline constexpr int kMaxRaiseHalfPoints = 3276;
inline constexpr std::size_t kMaxNumberTextBytes = 32; // the text around an old-style list's number
inline constexpr std::size_t kMaxMarkerBytes = 256; // a list text longer than this is the item's text
inline constexpr std::size_t kMaxMarkerRuns = 8;

// Where a group's text goes. Each has its handler (destination.h).
enum class DestinationId { Body, FontTable, ColorTable, Numbering, ListTable, Picture, ShapeInstance, Skipped };

// Which text of an old-style list's numbering (\pntxtb, \pntxta) a group is.
enum class NumberText : std::uint8_t { None, Before, After };

// Which part of the list table (list_table.h) a group is.
enum class ListPart : std::uint8_t { None, List, Level, LevelText, LevelNumbers, Override };

struct GroupState {
    DestinationId destination = DestinationId::Body;

    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<int> sizeHalfPoints;
    std::optional<int> font; // unset: the document's default font
    std::optional<std::uint32_t> color;
    std::optional<std::uint32_t> background;
    VerticalPosition position = VerticalPosition::Baseline;
    int raiseHalfPoints = 0;
    bool caps = false;
    bool smallCaps = false;

    Alignment alignment = Alignment::Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    std::array<TabStop, kMaxTabStops> tabs {};
    std::size_t tabCount = 0;
    TabKind nextTabKind = TabKind::Left; // for the \txN that follows
    int lineSpacing = 0;
    bool lineMultiple = false;
    int listLevel = 0; // \ilvlN
    int list = 0; // \lsN, 0 for none
    bool inTable = false; // \intbl: the paragraph belongs to a table's cell
    std::uint8_t tableDepth = 0; // \itapN: 2 in a table in a table's cell, 3 for any deeper

    int unicodeSkip = 1;
    bool fontAlternate = false; // in a font entry's {\*\falt ...}
    bool listText = false; // in {\listtext ...}: the item's number or bullet
    bool inNote = false; // in {\footnote ...}: the note's text, shown after the body's
    NumberText numberText = NumberText::None;
    ListPart listPart = ListPart::None;

    void resetCharacter()
    {
        bold = italic = underline = strike = false;
        sizeHalfPoints.reset();
        font.reset();
        color.reset();
        background.reset();
        position = VerticalPosition::Baseline;
        raiseHalfPoints = 0;
        caps = smallCaps = false;
    }
    void resetParagraph()
    {
        alignment = Alignment::Left;
        leftIndent = rightIndent = firstIndent = spaceBefore = spaceAfter = 0;
        tabCount = 0;
        nextTabKind = TabKind::Left;
        lineSpacing = 0;
        lineMultiple = false;
        listLevel = list = 0;
        inTable = false;
        tableDepth = 0;
    }
};

struct FontEntry {
    std::string name;
    std::string alternate; // \falt: the family to show where the name finds none
    const vcl::CodePage *codePage = nullptr; // unset: the document's
};

// What the document declares before its text: read by the body, written by
// the header's words and tables.
struct DocumentTables {
    const vcl::CodePage *codePage = &vcl::CodePage::windows1252();
    std::optional<int> defaultFont;
    std::map<int, FontEntry> fonts;
    std::vector<std::optional<std::uint32_t>> colors; // unset: "auto", the box's own colour
};

// An old-style list's numbering (\pn), for the paragraph it stands in.
struct Numbering {
    enum class Style : std::uint8_t { Bullet, Decimal, UpperLetter, LowerLetter, UpperRoman, LowerRoman };
    bool set = false;
    Style style = Style::Decimal;
    int level = 0; // \pnlvlN; 0 for the body level
    int start = 1;
    bool previous = false; // \pnprev: the outer level's number comes first, as in "2.1."
    std::string before, after; // \pntxtb, \pntxta
};

// A font-table entry's memory besides its name: the map's node.
inline constexpr std::size_t kFontEntryCost = sizeof(std::map<int, FontEntry>::value_type) + 4 * sizeof(void *);

// What the document takes so far, against kMaxDocumentBytes, and its
// text, against kMaxDocumentTextBytes.
struct Budget {
    std::size_t cost = 0;
    std::size_t text = 0;
    bool failed = false;

    void charge(std::size_t bytes)
    {
        cost += bytes;
        if (cost > kMaxDocumentBytes)
            failed = true;
    }
    // Whether `bytes` more of the text fit; charged when they do.
    bool chargeText(std::size_t bytes)
    {
        if (text + bytes > kMaxDocumentTextBytes || cost + kDocumentTextWeight * bytes > kMaxDocumentBytes) {
            failed = true;
            return false;
        }
        text += bytes;
        cost += kDocumentTextWeight * bytes;
        return true;
    }
};

} // namespace formats::rtf
