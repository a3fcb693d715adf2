#pragma once

// Shows a description, as the readers produce it, in a rich-text box's
// document.

#include <cstddef>
#include <span>

class QColor;
class QFont;
class QImage;
class QTextDocument;

namespace formats {
struct RichDocument;
}

namespace vcl {

// What a document may ask of the box's fonts: each distinct font is loaded
// once, and past these counts of distinct families, sizes and fonts (family,
// size, weight and slant together) a run takes the box's family or size.
inline constexpr int kMaxFontFamilies = 16;
inline constexpr int kMaxFontSizes = 16;
inline constexpr int kMaxFonts = 64;

// A paragraph longer than this (in UTF-16 units) is shown as consecutive
// blocks, cut after a space or a line break where it can be: the box lays
// out and paints a block whole, and lays out only the blocks it shows
// before the rest, so a block's length bounds the work of a paint. Each cut
// ends a line; the pieces share the paragraph's format, its first-line
// indent and space before on the first, its space after on the last.
inline constexpr int kMaxBlockLength = 16384;
// Likewise past this many runs: the box's layout of a block slows with
// every change of format in it.
inline constexpr std::size_t kMaxBlockRuns = 256;

// Whether the blocks keep the glyphs their layout shaped, so that a paint
// draws them as they are: a text shaped once instead of at every paint, for
// the memory of its glyphs, which only a text of bounded length should
// spend.
enum class GlyphCache { Dropped, Kept };

// Whether each paragraph takes a block of its own, or consecutive
// paragraphs that show the same as lines of one block (one format, no
// indent of their first line, no space around them) share blocks up to
// kMaxBlockLength and kMaxBlockLines: the box's memory and the time to
// fill it follow its blocks, and a text of many short lines would
// otherwise spend them on every line; the layout of a block slows with
// the square of its lines.
enum class BlockPacking { PerParagraph, Lines };
inline constexpr std::size_t kMaxBlockLines = 256;

// Replaces the whole of doc with content: a block per paragraph, with its
// alignment, indents and spacing (twips at 96 dpi), and a fragment per run.
// What a run leaves unset comes from the box: boxFont for the family and
// size, boxColor for the text; a run's family that the machine lacks falls
// back to the box's; bold, italic, underline and strike add to the box
// font's own, so plain text shows exactly in the box font.
//
// A table becomes a table of fixed columns at its cells' edges, with their
// borders, shading and padding; a picture is drawn at its shown size,
// scaled down to the document's width where wider, from `pictures` (as
// decodeRichPictures gives them); one it lacks leaves an empty place of
// its size. `width` is the text's width in pixels that tables and pictures
// fit; when 0, the document's own text width without its margins.
void renderRichDocument(QTextDocument &doc, const formats::RichDocument &content, const QFont &boxFont,
    const QColor &boxColor, GlyphCache glyphs = GlyphCache::Dropped, std::span<const QImage> pictures = {},
    double width = 0, BlockPacking packing = BlockPacking::PerParagraph);

} // namespace vcl
