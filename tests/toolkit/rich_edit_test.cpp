#include "rtl/exceptions.h"
#include "toolkit/graphics.h"
#include "toolkit/rich_edit.h"
#include "toolkit/rich_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// A box in a window not yet shown makes its editor only when it shows, with
// the colour, font and size given to the box before then.
TEST(RichEditShow, EditorMadeAtFirstShowingWithTheBoxLook)
{
    QWidget window;
    vcl::TRichEdit box(&window);
    box.setGeometry(5, 4, 378, 349);
    box.SetColor(vcl::clr::Navy);
    vcl::TFont font;
    font.name = QStringLiteral("Tahoma");
    font.height = 11;
    font.color = vcl::TColor(128, 255, 255);
    box.SetFont(font);
    EXPECT_EQ(box.findChild<QTextEdit *>(), nullptr);

    window.show();
    auto *editor = box.findChild<QTextEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->geometry(), box.rect());
    EXPECT_EQ(editor->palette().color(QPalette::Base), vcl::clr::Navy);
    EXPECT_EQ(editor->palette().color(QPalette::Text), QColor(128, 255, 255));
    EXPECT_EQ(editor->document()->defaultFont().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(box.focusProxy(), editor);
}

// A box of the town window's size in a folder of description files.
class RichEditLoad : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        previous_ = QDir::currentPath();
        QDir::setCurrent(folder_.path());
        box_.resize(378, 349);
        vcl::TFont font;
        font.name = QStringLiteral("Tahoma");
        font.height = 11;
        box_.SetFont(font);
        box_.show();
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    int laidOutBlocks() const
    {
        int laid = 0;
        for (QTextBlock block = box_.editor()->document()->begin(); block.isValid(); block = block.next())
            laid += block.layout()->lineCount() > 0;
        return laid;
    }

    QTemporaryDir folder_;
    QString previous_;
    vcl::TRichEdit box_ { nullptr };
};

// A long description is laid out only as far as the box shows it before
// the first paint, whether it is many lines or one long line; the next load
// takes a fresh document and the last one's goes.
TEST_F(RichEditLoad, LaysOutOnlyWhatItShowsAndDropsTheLastDocument)
{
    write(QStringLiteral("lines.txt"), QByteArray("several words on a line\r\n").repeated(40000));
    write(QStringLiteral("line.txt"), QByteArray("words on one line ").repeated(40000));
    write(QStringLiteral("short.txt"), QByteArray("short"));

    box_.Lines().LoadFromFile("lines.txt");
    QTextDocument *first = box_.editor()->document();
    EXPECT_EQ(first->blockCount(), 40001);
    EXPECT_LT(laidOutBlocks(), 200);
    EXPECT_GT(laidOutBlocks(), 0);
    // Nor does it hold the glyphs of what it laid out: scrolled through,
    // they would come to many times the text.
    EXPECT_FALSE(first->begin().layout()->cacheEnabled());

    const QPointer<QTextDocument> watched = first;
    box_.Lines().LoadFromFile("line.txt");
    EXPECT_TRUE(watched.isNull());
    const int blocks = box_.editor()->document()->blockCount();
    EXPECT_GE(blocks, 720000 / vcl::kMaxBlockLength);
    EXPECT_LT(laidOutBlocks(), blocks);
    // The text is shown wrapped to the box, not as one unbroken line.
    const QTextLayout *top = box_.editor()->document()->begin().layout();
    ASSERT_GT(top->lineCount(), 1);
    EXPECT_LE(top->lineAt(0).naturalTextWidth(), box_.width());

    box_.Lines().LoadFromFile("short.txt");
    EXPECT_EQ(box_.Lines().Text(), "short");
    EXPECT_EQ(box_.editor()->document()->defaultFont().family(), QStringLiteral("Tahoma"));
    EXPECT_DOUBLE_EQ(box_.editor()->document()->documentMargin(), 1.0);
}

// A short description keeps the glyphs its layout shaped and paints them;
// they must show exactly what the text shaped afresh shows, after another
// load and after the box's width changed.
TEST_F(RichEditLoad, KeptGlyphsPaintAsTheTextShapedAfresh)
{
    write(QStringLiteral("first.rtf"),
        QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0 Plain {\\b bold} {\\i italic} text, "
                   "long enough to wrap over more than one line of the box.\\par Second paragraph.\\par}"));
    write(QStringLiteral("second.txt"), QByteArray("Another text\r\non two lines, one of them wider than the rest."));
    const auto afresh = [this] {
        QTextDocument *doc = box_.editor()->document();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            block.layout()->setCacheEnabled(false);
        doc->markContentsDirty(0, doc->characterCount());
        return box_.grab().toImage();
    };
    const auto shown = [this](const char *file, int width) {
        box_.Lines().LoadFromFile(file);
        box_.resize(width, box_.height());
        return box_.grab().toImage();
    };

    const QImage first = shown("first.rtf", 378);
    EXPECT_TRUE(box_.editor()->document()->begin().layout()->cacheEnabled());
    EXPECT_EQ(first, afresh());
    const QImage second = shown("second.txt", 378);
    EXPECT_NE(second, first);
    EXPECT_EQ(second, afresh());
    const QImage narrower = shown("first.rtf", 150);
    EXPECT_EQ(narrower, afresh());
}

// A file that cannot be opened, or that loads neither way, leaves the text.
TEST_F(RichEditLoad, FailedLoadLeavesTheText)
{
    write(QStringLiteral("good.txt"), QByteArray("kept"));
    write(QStringLiteral("binary.txt"), QByteArray("a\0b", 3));
    box_.Lines().LoadFromFile("good.txt");
    EXPECT_THROW(box_.Lines().LoadFromFile("missing.txt"), vcl::EFOpenError);
    try {
        box_.Lines().LoadFromFile("binary.txt");
        ADD_FAILURE() << "binary.txt loaded";
    } catch (const vcl::EOutOfResources &failure) {
        EXPECT_EQ(failure.Message(), "Failed to Load Stream");
    }
    EXPECT_EQ(box_.Lines().Text(), "kept");
}

// A text of a few pages is laid out at its load only as far as the box
// shows it; its first paint shows the text as a whole layout does, and
// then the rest is laid out where a whole layout puts it. A key before that
// paint has it laid out at once.
TEST_F(RichEditLoad, FewPagesLaidOutAsFarAsShownThenWhole)
{
    QByteArray rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs24 ");
    for (int i = 0; i < 30; ++i) {
        rtf += "Paragraph " + QByteArray::number(i)
            + " holds words enough to wrap over two lines or three in the box.\\par ";
        if (i == 11)
            rtf += "\\trowd\\cellx2000\\cellx5000 left\\cell right, with more words\\cell\\row ";
    }
    write(QStringLiteral("pages.rtf"), rtf + "}");
    vcl::TRichEdit whole(nullptr);
    whole.resize(box_.size());
    whole.SetFont(box_.Font());
    whole.Lines().LoadFromFile("pages.rtf");
    whole.layOutRest();
    const QTextDocument &wholeDoc = *whole.editor()->document();

    box_.Lines().LoadFromFile("pages.rtf");
    const QTextDocument &doc = *box_.editor()->document();
    ASSERT_EQ(doc.blockCount(), wholeDoc.blockCount());
    EXPECT_LT(laidOutBlocks(), doc.blockCount()); // else this test shows nothing
    EXPECT_EQ(box_.editor()->viewport()->grab().toImage(), whole.editor()->viewport()->grab().toImage());
    QCoreApplication::processEvents(); // after the paint
    EXPECT_EQ(laidOutBlocks(), doc.blockCount());
    for (QTextBlock a = doc.begin(), b = wholeDoc.begin(); a.isValid(); a = a.next(), b = b.next())
        EXPECT_EQ(doc.documentLayout()->blockBoundingRect(a), wholeDoc.documentLayout()->blockBoundingRect(b))
            << a.blockNumber();
    EXPECT_EQ(doc.documentLayout()->documentSize(), wholeDoc.documentLayout()->documentSize());

    box_.Lines().LoadFromFile("pages.rtf");
    EXPECT_LT(laidOutBlocks(), doc.blockCount());
    QKeyEvent toTheEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendEvent(box_.editor(), &toTheEnd);
    EXPECT_EQ(laidOutBlocks(), doc.blockCount());
    EXPECT_TRUE(box_.editor()->textCursor().atEnd());
}

} // namespace
