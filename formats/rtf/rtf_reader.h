#pragma once

#include "formats/rich_text.h"

#include <cstddef>
#include <optional>

namespace formats {

// Reads rich text. Nothing when the bytes are not rich text or break the
// reader's limits (the caller then falls back to plain text):
// - the bytes must begin with "{\rtf" at their very first byte, as a rich
//   edit control demands (no leading blanks, no byte-order mark);
// - groups may nest at most kMaxRtfGroupDepth deep;
// - the document may take at most kMaxDocumentBytes, and hold at most
//   kMaxRtfRuns changes of format and kMaxRtfBlocks paragraphs of blocks
//   of their own: each is work the box must do.
// Everything else is read leniently, as a rich edit control does: unknown
// control words are ignored, groups left open at the end are closed, and
// whatever follows the closing brace of the outermost group is ignored.
// \'hh and raw 8-bit bytes decode through the code page of the current
// font's \fcharset (204 Cyrillic: 1251, 0 Western: 1252), else the
// document's \ansicpg (1251 or 1252; \ansi alone means 1252).
std::optional<RichDocument> readRtf(std::span<const std::uint8_t> bytes);

inline constexpr int kMaxRtfGroupDepth = 256;
inline constexpr std::size_t kMaxRtfRuns = 50'000;
// Paragraphs the box must show as blocks of their own: those after a
// change of format, with a list text, a first-line indent or space before
// or after, or laid out otherwise than the paragraph before. The box
// shows the others as further lines of the block before, and its time to
// take a text grows with its blocks.
inline constexpr std::size_t kMaxRtfBlocks = 100'000;

// Tables: a row takes at most kMaxRowCells cells (a word processor's own
// limit; the text of any further cell joins the last), and a document at
// most kMaxTableCells cells in all and kMaxTableGrid places in its tables'
// grids (rows times distinct column edges). A row past them is shown as
// its cells' paragraphs, one after another; a table whose grid would grow
// past it ends and the next rows begin another.
inline constexpr std::size_t kMaxRowCells = 63;
inline constexpr std::size_t kMaxTableCells = 2048;
inline constexpr std::size_t kMaxTableGrid = 8192;

// Pictures: at most kMaxPictures in a document (a further one is left out
// and listed as refused), each of at most kMaxPictureDataBytes of data (a
// larger one keeps its place and is refused), shown at most
// kMaxPictureTwips (22 inches) wide or high.
inline constexpr std::size_t kMaxPictures = 64;
inline constexpr std::size_t kMaxPictureDataBytes = std::size_t { 16 } << 20;
inline constexpr int kMaxPictureTwips = 31680;

} // namespace formats
