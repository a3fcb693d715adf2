#include "tests/toolkit/formats/rich_text_test_support.h"
#include "toolkit/formats/rich_text.h"
#include "toolkit/rich_text_view.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

using rtftest::Fmt;

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QColor kBoxColor(128, 255, 255);

QFont boxFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}

std::vector<QTextFragment> fragmentsOf(const QTextBlock &block)
{
    std::vector<QTextFragment> fragments;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        fragments.push_back(it.fragment());
    return fragments;
}

formats::Paragraph paragraph(std::vector<formats::TextRun> runs)
{
    formats::Paragraph p;
    p.runs = std::move(runs);
    return p;
}

TEST(RichTextView, ReplacesTheDocumentWithParagraphsAndRuns)
{
    formats::RichDocument content;
    formats::Paragraph first = paragraph({ { "plain ", {} }, { "bold", Fmt().b() }, { " two\nlines", Fmt().i() } });
    first.alignment = formats::Alignment::Center;
    first.leftIndentTwips = 720;
    first.rightIndentTwips = 150;
    first.firstIndentTwips = -300;
    first.spaceBeforeTwips = 60;
    first.spaceAfterTwips = 200;
    content.paragraphs.push_back(first);
    content.paragraphs.push_back(paragraph({}));
    formats::Paragraph last
        = paragraph({ { "x", Fmt().u().s().size(20).family("Courier New").color(0xFF0000).back(0x000080) } });
    last.alignment = formats::Alignment::Justify;
    content.paragraphs.push_back(last);

    QTextDocument doc;
    doc.setPlainText(QStringLiteral("old text\nthat must go"));
    vcl::renderRichDocument(doc, content, boxFont(), kBoxColor);

    ASSERT_EQ(doc.blockCount(), 3);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("plain bold two\nlines\n\nx"));

    const QTextBlock b0 = doc.begin();
    // The line break stays inside its paragraph.
    EXPECT_EQ(b0.text(), QStringLiteral("plain bold two\u2028lines"));
    EXPECT_EQ(b0.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_DOUBLE_EQ(b0.blockFormat().leftMargin(), 48.0);
    EXPECT_DOUBLE_EQ(b0.blockFormat().rightMargin(), 10.0);
    EXPECT_DOUBLE_EQ(b0.blockFormat().textIndent(), -20.0);
    EXPECT_DOUBLE_EQ(b0.blockFormat().topMargin(), 4.0);
    EXPECT_NEAR(b0.blockFormat().bottomMargin(), 13.33, 0.01);

    const auto fragments = fragmentsOf(b0);
    ASSERT_EQ(fragments.size(), 3u);
    const QTextCharFormat plain = fragments[0].charFormat();
    EXPECT_EQ(fragments[0].text(), QStringLiteral("plain "));
    EXPECT_EQ(plain.fontFamilies().toStringList(), QStringList { QStringLiteral("Tahoma") });
    EXPECT_EQ(plain.intProperty(QTextFormat::FontPixelSize), 11);
    EXPECT_EQ(plain.fontWeight(), QFont::Normal);
    EXPECT_FALSE(plain.fontItalic());
    EXPECT_FALSE(plain.fontUnderline());
    EXPECT_EQ(plain.foreground().color(), kBoxColor);
    EXPECT_EQ(plain.background().style(), Qt::NoBrush);
    EXPECT_EQ(fragments[1].charFormat().fontWeight(), QFont::Bold);
    EXPECT_FALSE(fragments[1].charFormat().fontItalic());
    EXPECT_TRUE(fragments[2].charFormat().fontItalic());
    EXPECT_EQ(fragments[2].charFormat().fontWeight(), QFont::Normal);

    // The empty line keeps the box's font, so it is as high as the others.
    const QTextBlock b1 = b0.next();
    EXPECT_TRUE(b1.text().isEmpty());
    EXPECT_EQ(b1.charFormat().intProperty(QTextFormat::FontPixelSize), 11);

    const QTextBlock b2 = b1.next();
    EXPECT_EQ(b2.blockFormat().alignment(), Qt::AlignJustify);
    EXPECT_DOUBLE_EQ(b2.blockFormat().leftMargin(), 0.0);
    const auto lastFragments = fragmentsOf(b2);
    ASSERT_EQ(lastFragments.size(), 1u);
    const QTextCharFormat x = lastFragments[0].charFormat();
    EXPECT_TRUE(x.fontUnderline());
    EXPECT_TRUE(x.fontStrikeOut());
    // 10 points at 96 dpi.
    EXPECT_EQ(x.intProperty(QTextFormat::FontPixelSize), 13);
    EXPECT_EQ(
        x.fontFamilies().toStringList(), (QStringList { QStringLiteral("Courier New"), QStringLiteral("Tahoma") }));
    EXPECT_EQ(x.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(x.background().color(), QColor(0, 0, 128));
}

TEST(RichTextView, PixelSizesFromHalfPoints)
{
    const std::pair<int, int> sizes[] = { { 20, 13 }, { 22, 15 }, { 24, 16 }, { 28, 19 }, { 1, 1 }, { 3276, 2184 } };
    for (auto [halfPoints, pixels] : sizes) {
        formats::RichDocument content;
        content.paragraphs.push_back(paragraph({ { "a", Fmt().size(halfPoints) } }));
        QTextDocument doc;
        vcl::renderRichDocument(doc, content, boxFont(), kBoxColor);
        const auto fragments = fragmentsOf(doc.begin());
        ASSERT_EQ(fragments.size(), 1u);
        EXPECT_EQ(fragments[0].charFormat().intProperty(QTextFormat::FontPixelSize), pixels) << halfPoints;
    }
}

TEST(RichTextView, ShowsALoadedWordPadFileInTheBoxColours)
{
    const auto content = formats::loadDescription(rtftest::fixture("wordpad_ansicpg1251.rtf"));
    QTextDocument doc;
    vcl::renderRichDocument(doc, content, boxFont(), kBoxColor);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Ярославль — город на Волге.\nСпасо-Преображенский\nLatin text"));
    const auto fragments = fragmentsOf(doc.begin());
    ASSERT_EQ(fragments.size(), 5u);
    EXPECT_EQ(fragments[0].charFormat().foreground().color(), kBoxColor);
    EXPECT_EQ(fragments[0].charFormat().fontFamilies().toStringList(),
        (QStringList { QStringLiteral("Arial CYR"), QStringLiteral("Arial"), QStringLiteral("Tahoma") }));
    EXPECT_EQ(fragments[1].text(), QStringLiteral("город"));
    EXPECT_EQ(fragments[1].charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(fragments[3].charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(doc.begin().next().blockFormat().alignment(), Qt::AlignHCenter);
}

TEST(RichTextView, PlainTextShowsInTheBoxFont)
{
    const std::string cp1251 = "\xD3\xE3\xEB\xE8\xF7\r\n\xD0\xEE\xF1\xF2\xEE\xE2";
    const auto content = formats::loadDescription(rtftest::bytesOf(cp1251));
    QFont font = boxFont();
    font.setBold(true);
    QTextDocument doc;
    vcl::renderRichDocument(doc, content, font, kBoxColor);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Углич\nРостов"));
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (const QTextFragment &fragment : fragmentsOf(block)) {
            EXPECT_EQ(fragment.charFormat().fontWeight(), QFont::Bold);
            EXPECT_EQ(fragment.charFormat().intProperty(QTextFormat::FontPixelSize), 11);
            EXPECT_EQ(fragment.charFormat().foreground().color(), kBoxColor);
        }
    }
}

} // namespace
