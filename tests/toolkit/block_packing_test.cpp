#include "formats/rich_text.h"
#include "tests/formats/rich_text_test_support.h"
#include "tests/toolkit/rich_text_view_support.h"
#include "toolkit/rich_edit.h"
#include "toolkit/rich_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using boxtest::boxFont;
using boxtest::kBoxColor;
using boxtest::paragraph;
using rtftest::Fmt;

namespace {

void render(QTextDocument &doc, const formats::RichDocument &content, vcl::BlockPacking packing)
{
    doc.setTextWidth(300);
    vcl::renderRichDocument(doc, content, boxFont(), kBoxColor, vcl::GlyphCache::Dropped, {}, 0, packing);
}

// Paragraphs shown as lines of shared blocks look as they do in blocks of
// their own: empty lines, a change of size, justified text, and the
// paragraphs that must keep their blocks (space around, a first-line
// indent, a list's number, runs of several formats) among them.
TEST(BlockPacking, LinesShowAsTheirParagraphsDo)
{
    formats::RichDocument content;
    const std::string words = "words that wrap over several lines of the box when they are justified, ";
    for (const char *line : { "first line", "", "second line", "" })
        content.paragraphs.push_back(
            paragraph(line[0] ? std::vector<formats::TextRun> { { line, {} } } : std::vector<formats::TextRun> {}));
    content.paragraphs.push_back(paragraph({ { "big", Fmt().size(40) } }));
    content.paragraphs.push_back(paragraph({ { "big again", Fmt().size(40) } }));
    content.paragraphs.push_back(paragraph({}));
    content.paragraphs.push_back(paragraph({ { "small after the big", {} } }));
    formats::Paragraph spaced = paragraph({ { "spaced", {} } });
    spaced.spaceAfterTwips = 300;
    content.paragraphs.push_back(spaced);
    content.paragraphs.push_back(paragraph({ { "after the space", {} } }));
    for (int i = 0; i < 2; ++i) {
        formats::Paragraph justified = paragraph({ { words + words, {} } });
        justified.alignment = formats::Alignment::Justify;
        content.paragraphs.push_back(justified);
    }
    formats::Paragraph indented = paragraph({ { "indented " + words, {} } });
    indented.firstIndentTwips = 600;
    content.paragraphs.push_back(indented);
    formats::Paragraph item = paragraph({ { "an item", {} } });
    item.marker = { { "1.", {} } };
    item.leftIndentTwips = 360;
    item.firstIndentTwips = -360;
    content.paragraphs.push_back(item);
    content.paragraphs.push_back(paragraph({ { "mixed ", {} }, { "bold", Fmt().b() } }));
    content.paragraphs.push_back(paragraph({ { "last", {} } }));

    QTextDocument own, packed;
    render(own, content, vcl::BlockPacking::PerParagraph);
    render(packed, content, vcl::BlockPacking::Lines);
    ASSERT_EQ(own.blockCount(), static_cast<int>(content.paragraphs.size()));
    EXPECT_LT(packed.blockCount(), own.blockCount());
    EXPECT_EQ(packed.toPlainText(), own.toPlainText());
    // Lines of a block are as high as blocks of one line, but for the
    // rounding of each block's height to the pixel.
    EXPECT_LE(packed.size().height(), own.size().height());
    EXPECT_GE(packed.size().height(), own.size().height() - (own.blockCount() - packed.blockCount()));
    // Lines join the block before only in its block and character format;
    // the paragraphs that must keep their blocks keep them, and their
    // formats.
    const QString w = QString::fromStdString(words + words), sep(QChar::LineSeparator);
    const QStringList expected { "first line" + sep + sep + "second line" + sep, "big" + sep + "big again",
        sep + "small after the big", "spaced", "after the space", w + sep + w,
        "indented " + QString::fromStdString(words), "1.\tan item", "mixed bold", "last" };
    QStringList blocks;
    for (QTextBlock block = packed.begin(); block.isValid(); block = block.next())
        blocks.append(block.text());
    EXPECT_EQ(blocks, expected);
    const QTextBlock spacedBlock = packed.findBlockByNumber(3), indentedBlock = packed.findBlockByNumber(6);
    EXPECT_NEAR(spacedBlock.blockFormat().bottomMargin(), 20.0, 0.01);
    EXPECT_DOUBLE_EQ(indentedBlock.blockFormat().textIndent(), 40.0);
    EXPECT_EQ(packed.findBlockByNumber(1).charFormat().intProperty(QTextFormat::FontPixelSize), 27);
    EXPECT_EQ(packed.findBlockByNumber(2).charFormat().intProperty(QTextFormat::FontPixelSize), 11);
}

// Packed lines fill a block up to the block length or its lines and go on
// in the next; a line never straddles two blocks.
TEST(BlockPacking, BlocksHoldWholeLinesUpToTheBlockLength)
{
    formats::RichDocument content;
    QString expected;
    for (int i = 0; i < 20000; ++i) {
        const std::string line = "line " + std::to_string(i);
        content.paragraphs.push_back(paragraph({ { line, {} } }));
        expected += (i ? "\n" : "") + QString::fromStdString(line);
    }
    QTextDocument doc;
    render(doc, content, vcl::BlockPacking::Lines);
    EXPECT_EQ(doc.toPlainText(), expected);
    const int units = static_cast<int>(expected.size());
    EXPECT_LE(doc.blockCount(), std::max<int>(units / vcl::kMaxBlockLength, 20000 / vcl::kMaxBlockLines) + 2);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        EXPECT_LE(block.length() - 1, vcl::kMaxBlockLength);
        EXPECT_LE(static_cast<std::size_t>(block.text().count(QChar::LineSeparator)), vcl::kMaxBlockLines - 1);
        EXPECT_TRUE(block.text().startsWith(QStringLiteral("line ")));
    }
}

// A text of more short lines than the box gives blocks of their own is
// shown whole, in few blocks, laid out only as far as the box shows it,
// and as far as the keys take it.
TEST(BlockPacking, ManyShortLinesShareBlocksInTheBox)
{
    std::string text, shown;
    for (int i = 0; i < 300000; ++i) {
        const std::string line = "\xD1\xF2\xF0 " + std::to_string(i % 1000);
        text += line + "\r\n";
        shown += "\u0421\u0442\u0440 " + std::to_string(i % 1000) + "\n";
    }
    vcl::TRichEdit box(nullptr);
    box.resize(378, 349);
    box.show();
    box.Lines().loadFromBytes(rtftest::bytesOf(text));
    EXPECT_EQ(box.Lines().Text(), shown);
    const QTextDocument *doc = box.editor()->document();
    EXPECT_LE(doc->blockCount(), static_cast<int>(300000 / vcl::kMaxBlockLines) + 2);
    int laid = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        laid += block.layout()->lineCount() > 0;
    EXPECT_GT(laid, 0);
    EXPECT_LT(laid, doc->blockCount());

    // Keys to the end go as far as the box has laid out, without laying
    // out the rest at once; selecting to the end waits for the layout.
    QTextEdit *editor = box.editor();
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(editor, &event);
    };
    press(Qt::Key_End, Qt::ControlModifier);
    const QTextCursor atEnd = editor->textCursor();
    EXPECT_GT(atEnd.position(), 0);
    EXPECT_LT(atEnd.position(), doc->characterCount() - 1);
    EXPECT_TRUE(atEnd.atBlockEnd());
    EXPECT_GT(atEnd.block().layout()->lineCount(), 0);
    EXPECT_EQ(doc->lastBlock().layout()->lineCount(), 0);
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(editor->textCursor().hasSelection());
    EXPECT_EQ(doc->lastBlock().layout()->lineCount(), 0);

    // At the edge of what is laid out, the keys forward wait: each would
    // have the box lay out more of the text at once.
    const int edge = editor->textCursor().blockNumber();
    for (const auto &[key, modifiers] : { std::pair { Qt::Key_Down, Qt::NoModifier },
             { Qt::Key_PageDown, Qt::NoModifier }, { Qt::Key_Right, Qt::NoModifier },
             { Qt::Key_Down, Qt::ShiftModifier }, { Qt::Key_Right, Qt::ControlModifier } })
        for (int i = 0; i < 20; ++i)
            press(key, modifiers);
    EXPECT_EQ(editor->textCursor().blockNumber(), edge);
    EXPECT_EQ(doc->lastBlock().layout()->lineCount(), 0);
    // Back into the text the keys go as ever.
    press(Qt::Key_PageUp, Qt::NoModifier);
    EXPECT_LT(editor->textCursor().position(), atEnd.position());
}

} // namespace
