#pragma once

// Shows a description, as the readers produce it, in a rich-text box's
// document.

class QColor;
class QFont;
class QTextDocument;

namespace formats {
struct RichDocument;
}

namespace vcl {

// Replaces the whole of doc with content: a block per paragraph, with its
// alignment, indents and spacing (twips at 96 dpi), and a fragment per run.
// What a run leaves unset comes from the box: boxFont for the family and
// size, boxColor for the text; a run's family that the machine lacks falls
// back to the box's; bold, italic, underline and strike add to the box
// font's own, so plain text shows exactly in the box font.
void renderRichDocument(
    QTextDocument &doc, const formats::RichDocument &content, const QFont &boxFont, const QColor &boxColor);

} // namespace vcl
