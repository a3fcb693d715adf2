#include "toolkit/rich_edit.h"

#include "formats/rich_text.h"
#include "rtl/data_file.h"
#include "toolkit/rich_text_pictures.h"
#include "toolkit/rich_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <climits>

namespace vcl {

void TRichEditLines::LoadFromFile(const std::string &fileName)
{
    loadFromBytes(readDataFile(fileName));
}

namespace {

// Where the item of the document's top level that holds `position` ends:
// a paragraph, or a table whole.
int endOfTopItem(const QTextDocument &doc, int position)
{
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *frame = it.currentFrame()) {
            if (position <= frame->lastPosition())
                return frame->lastPosition() + 1;
        } else if (const QTextBlock block = it.currentBlock(); position < block.position() + block.length()) {
            return block.position() + block.length();
        }
    }
    return doc.characterCount();
}

} // namespace

void TRichEditLines::loadFromBytes(std::span<const std::uint8_t> bytes)
{
    formats::RichDocument content = formats::loadDescription(bytes);
    QTextEdit *editor = owner_.editor();
    const std::vector<QImage> pictures = decodeRichPictures(content);
    // The width tables and pictures fit: the box's text, beside the scroll
    // bar a long text shows. From the box's own width: the editor inside
    // takes its size only when the box is first shown.
    const qreal width = owner_.width() - 2 * editor->frameWidth() - 2 * editor->document()->documentMargin()
        - editor->verticalScrollBar()->sizeHint().width();
    std::size_t size = 0, runs = 0;
    for (const formats::Paragraph &paragraph : content.paragraphs) {
        runs += paragraph.runs.size();
        for (const formats::TextRun &run : paragraph.runs)
            size += run.text.size();
    }
    if (size <= kMaxInPlaceText && content.paragraphs.size() <= kMaxInPlaceBlocks && runs <= kMaxInPlaceBlocks) {
        // A text of a few pages is laid out in the shown document, and
        // shaped only then: what the box shows at once, and the rest after
        // its first paint.
        QTextDocument &doc = *editor->document();
        QTextCursor whole(&doc);
        whole.beginEditBlock();
        renderRichDocument(doc, content, owner_.font_.toQFont(), owner_.font_.color, GlyphCache::Kept, pictures, width);
        owner_.hideFrom(endOfTopItem(doc, kFirstLaidOut));
        whole.endEditBlock();
        // At least as far down as the box reaches: its editor's own size
        // may still be its first, before the box was ever shown.
        const qreal shown = owner_.height();
        while (owner_.hiddenFrom_ >= 0 && doc.documentLayout()->documentSize().height() <= shown)
            owner_.layOutUpTo(endOfTopItem(doc, owner_.hiddenFrom_ + kFirstLaidOut));
    } else {
        // A longer one goes into a fresh document that the box then takes:
        // a box given a whole new document lays out only what it shows
        // before the first paint and the rest in steps. The document knows
        // the box's width and font before its layout exists; without a
        // width, its first layout would lay out every paragraph as one
        // unbroken line.
        auto *doc = new QTextDocument(editor);
        doc->setUndoRedoEnabled(false);
        doc->setDocumentMargin(editor->document()->documentMargin());
        doc->setDefaultTextOption(editor->document()->defaultTextOption());
        doc->setDefaultFont(owner_.font_.toQFont());
        doc->setPageSize(QSizeF(editor->viewport()->width(), -1));
        renderRichDocument(*doc, content, owner_.font_.toQFont(), owner_.font_.color, GlyphCache::Dropped, pictures,
            width, content.paragraphs.size() > kMaxOwnBlocks ? BlockPacking::Lines : BlockPacking::PerParagraph);
        owner_.hiddenFrom_ = -1;
        const QPointer<QTextDocument> old = editor->document();
        editor->setDocument(doc);
        if (old && old->parent() == editor) // the last load's; the editor's own first one has gone
            delete old.data();
    }
    editor->moveCursor(QTextCursor::Start);
    editor->verticalScrollBar()->setValue(0);
}

std::string TRichEditLines::Text() const
{
    return owner_.editor_ ? owner_.editor_->toPlainText().toStdString() : std::string();
}

TRichEdit::TRichEdit(QWidget *parent)
    : TControl(parent, Kind::Windowed)
    , lines_(*this)
{
    setFocusPolicy(Qt::StrongFocus);
}

QTextEdit *TRichEdit::editor() const
{
    if (editor_)
        return editor_;
    auto *self = const_cast<TRichEdit *>(this);
    editor_ = new QTextEdit(self);
    editor_->setReadOnly(true);
    editor_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setFocusPolicy(Qt::StrongFocus);
    editor_->setMouseTracking(true);
    editor_->setUndoRedoEnabled(false);
    // The text starts at the box's edge, as the classic control draws it.
    editor_->document()->setDocumentMargin(1);
    editor_->setGeometry(rect());
    editor_->installEventFilter(self);
    editor_->viewport()->installEventFilter(self);
    self->setFocusProxy(editor_);
    self->applyLook();
    // A box already on screen shows the editor it has just been given; one
    // still hidden shows it with itself.
    if (isVisible())
        editor_->show();
    return editor_;
}

void TRichEdit::showEvent(QShowEvent *event)
{
    // Not at the polish: Qt polishes every new widget at the next turn of
    // the event loop, a hidden window's too, before the main window's
    // first frame.
    editor();
    TControl::showEvent(event);
}

void TRichEdit::SetColor(const TColor &color)
{
    if (color_ == color)
        return;
    color_ = color;
    applyLook();
}

void TRichEdit::SetFont(const TFont &font)
{
    if (font_ == font)
        return;
    font_ = font;
    applyLook();
}

void TRichEdit::hideFrom(int position)
{
    QTextDocument &doc = *editor()->document();
    hiddenFrom_ = position < doc.characterCount() ? position : -1;
    if (hiddenFrom_ >= 0)
        for (QTextBlock block = doc.findBlock(position); block.isValid(); block = block.next())
            block.setVisible(false);
}

bool TRichEdit::layOutUpTo(int position)
{
    if (hiddenFrom_ < 0 || !editor_)
        return false;
    QTextDocument &doc = *editor_->document();
    const int from = hiddenFrom_;
    const int to = std::min(position, doc.characterCount());
    for (QTextBlock block = doc.findBlock(from); block.isValid() && block.position() < to; block = block.next())
        block.setVisible(true);
    hiddenFrom_ = to < doc.characterCount() ? to : -1;
    doc.markContentsDirty(from, to - from);
    return hiddenFrom_ >= 0;
}

void TRichEdit::layOutRest()
{
    restPending_ = false;
    layOutUpTo(INT_MAX);
}

void TRichEdit::applyLook()
{
    if (!editor_)
        return; // applied when the editor is made
    QPalette p = editor_->palette();
    p.setColor(QPalette::Base, color_);
    p.setColor(QPalette::Window, color_);
    p.setColor(QPalette::Text, font_.color);
    p.setColor(QPalette::Highlight, font_.color);
    p.setColor(QPalette::HighlightedText, color_);
    editor_->setPalette(p);
    editor_->setFont(font_.toQFont());
    editor_->document()->setDefaultFont(font_.toQFont());
}

namespace {

// The last block of the part of the document laid out so far: the box lays
// out from the top, so the laid-out blocks come first.
QTextBlock lastLaidOutBlock(const QTextDocument &doc)
{
    int laid = 0, unknown = doc.blockCount();
    while (unknown - laid > 1) {
        const int middle = laid + (unknown - laid) / 2;
        if (doc.findBlockByNumber(middle).layout()->lineCount() > 0)
            laid = middle;
        else
            unknown = middle;
    }
    return doc.findBlockByNumber(laid);
}

// The keys that move the cursor (or a selection's end) on into the text.
bool movesForward(const QKeyEvent &key)
{
    for (const QKeySequence::StandardKey forward : { QKeySequence::MoveToNextChar, QKeySequence::MoveToNextWord,
             QKeySequence::MoveToNextLine, QKeySequence::MoveToNextPage, QKeySequence::SelectNextChar,
             QKeySequence::SelectNextWord, QKeySequence::SelectNextLine, QKeySequence::SelectNextPage })
        if (key.matches(forward))
            return true;
    return false;
}

} // namespace

bool TRichEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (hiddenFrom_ >= 0 && editor_ && watched == editor_->viewport() && event->type() == QEvent::Paint
        && !restPending_) {
        // Once this paint is on screen.
        restPending_ = true;
        QTimer::singleShot(0, this, &TRichEdit::layOutRest);
    }
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        layOutRest();
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool all = key->matches(QKeySequence::SelectAll);
        const bool select = all || key->matches(QKeySequence::SelectEndOfDocument);
        // A key that moves on past what is laid out has the box lay out
        // the text in its way at once, and each such key more of it: at
        // the edge of what is laid out, the keys forward wait for it.
        if (movesForward(*key)) {
            const QTextDocument &doc = *editor_->document();
            const QTextBlock last = lastLaidOutBlock(doc);
            if (last != doc.lastBlock() && editor_->textCursor().blockNumber() + 1 >= last.blockNumber())
                return true;
        }
        if (select || key->matches(QKeySequence::MoveToEndOfDocument)) {
            const QTextDocument &doc = *editor_->document();
            const QTextBlock last = lastLaidOutBlock(doc);
            if (last != doc.lastBlock()) {
                // A selection over several blocks has the whole text laid
                // out at once: it waits until the box has laid it out.
                if (select)
                    return true;
                QTextCursor cursor = editor_->textCursor();
                cursor.setPosition(last.position() + last.length() - 1);
                editor_->setTextCursor(cursor);
                editor_->ensureCursorVisible();
                return true;
            }
        }
    }
    return TControl::eventFilter(watched, event);
}

void TRichEdit::resizeEvent(QResizeEvent *event)
{
    TControl::resizeEvent(event);
    if (editor_)
        editor_->setGeometry(rect());
}

} // namespace vcl
