#include "toolkit/rich_text_view.h"

#include "toolkit/formats/rich_text.h"

#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QPen>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace vcl {

namespace {

// The box draws at 96 dpi: 15 twips to the pixel.
qreal twipsToPixels(int twips)
{
    return twips / 15.0;
}

QColor rgb(std::uint32_t value)
{
    return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

QTextBlockFormat blockFormat(const formats::Paragraph &paragraph)
{
    QTextBlockFormat format;
    switch (paragraph.alignment) {
    case formats::Alignment::Left:
        format.setAlignment(Qt::AlignLeft);
        break;
    case formats::Alignment::Right:
        format.setAlignment(Qt::AlignRight);
        break;
    case formats::Alignment::Center:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case formats::Alignment::Justify:
        format.setAlignment(Qt::AlignJustify);
        break;
    }
    format.setLeftMargin(twipsToPixels(paragraph.leftIndentTwips));
    format.setRightMargin(twipsToPixels(paragraph.rightIndentTwips));
    format.setTextIndent(twipsToPixels(paragraph.firstIndentTwips));
    format.setTopMargin(twipsToPixels(paragraph.spaceBeforeTwips));
    format.setBottomMargin(twipsToPixels(paragraph.spaceAfterTwips));
    return format;
}

QTextCharFormat charFormat(const formats::CharFormat &run, const QFont &boxFont, const QColor &boxColor)
{
    QFont font = boxFont;
    if (run.fontFamily) {
        // Cyrillic files name fonts as Windows lists them for that script
        // ("Arial CYR"); Windows shows those in the plain family, and a
        // family this machine lacks falls back to the box's own.
        const QString family = QString::fromStdString(*run.fontFamily);
        QStringList families { family };
        if (family.endsWith(QLatin1String(" CYR")))
            families.append(family.chopped(4));
        families.append(boxFont.families().value(0, boxFont.family()));
        font.setFamilies(families);
    }
    if (run.sizeHalfPoints)
        font.setPixelSize(std::max(1, (*run.sizeHalfPoints * 96 + 72) / 144));
    if (run.bold)
        font.setWeight(QFont::Bold);
    if (run.italic)
        font.setItalic(true);
    if (run.underline)
        font.setUnderline(true);
    if (run.strike)
        font.setStrikeOut(true);

    QTextCharFormat format;
    format.setFont(font);
    const QColor color = run.color ? rgb(*run.color) : boxColor;
    format.setForeground(color);
    // The bold Tahoma twin installed here is barely heavier than its
    // regular face; a thin outline in the text's colour gives it the weight
    // the labels get from striking it twice.
    if (run.bold && QFontInfo(font).family().compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0)
        format.setTextOutline(QPen(color, 0.6));
    if (run.background)
        format.setBackground(rgb(*run.background));
    return format;
}

// A line break inside a paragraph must not become a new block.
QString runText(const std::string &utf8)
{
    QString text = QString::fromStdString(utf8);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    return text;
}

} // namespace

void renderRichDocument(
    QTextDocument &doc, const formats::RichDocument &content, const QFont &boxFont, const QColor &boxColor)
{
    // The box is read-only: keeping the old text for undo would only cost
    // memory.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);

    // An empty paragraph keeps the box's font, so its line has the box's
    // height.
    const QTextCharFormat boxFormat = charFormat(formats::CharFormat {}, boxFont, boxColor);
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // The old text goes inside the same edit block, so the box lays out its
    // text once rather than once for the emptied document and again for the
    // new text. The first block is then as a cleared document's.
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    bool first = true;
    for (const formats::Paragraph &paragraph : content.paragraphs) {
        const QTextCharFormat blockChars
            = paragraph.runs.empty() ? boxFormat : charFormat(paragraph.runs.front().format, boxFont, boxColor);
        if (first) {
            cursor.setBlockFormat(blockFormat(paragraph));
            cursor.setBlockCharFormat(blockChars);
            first = false;
        } else {
            cursor.insertBlock(blockFormat(paragraph), blockChars);
        }
        for (const formats::TextRun &run : paragraph.runs)
            cursor.insertText(runText(run.text), charFormat(run.format, boxFont, boxColor));
    }
    cursor.endEditBlock();
    doc.setUndoRedoEnabled(undo);
}

} // namespace vcl
