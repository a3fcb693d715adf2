/*
 * Breaks a caption into lines, sizes the label to them if asked, and paints them. Lines,
 * adjustBounds and paintEvent all go through wrapLines with the same font and width, so the
 * measured and the painted lines agree. Setters return early on an unchanged value; those that can
 * alter the lines refit the bounds before repainting, while the others just repaint. Refitting may
 * resize the label, and the resize event leads back into the same refit, which stops once the
 * bounds match the text.
 */
#include "toolkit/label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

namespace vcl {

namespace {

bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Splits at CR LF, LF or CR; a break at the very end leaves an empty last
// paragraph, as a typed newline shows an empty line.
std::vector<QString> paragraphs(const QString &text)
{
    std::vector<QString> result;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isBreak(c)) {
            current.append(c);
            continue;
        }
        // Skips the LF of a pair, so that CR LF ends one paragraph and not two.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        result.push_back(current);
        current.clear();
    }
    // Pushed even when empty, so the result has at least one paragraph and an empty caption still
    // takes one line's height.
    result.push_back(current);
    return result;
}

// Fills lines greedily and appends at least one to `out`. At one unit a character and width 5, "ab
// cd ef" gives "ab cd" and then "ef".
void wrapParagraph(
    const QString &paragraph, int width, const std::function<int(const QString &)> &measure, std::vector<QString> &out)
{
    QString line;
    bool lineHasWord = false;
    qsizetype i = 0;
    const qsizetype n = paragraph.size();
    while (i < n) {
        const qsizetype spacesBegin = i;
        // Only the plain space separates words; a tab or a no-break space counts as part of a
        // word.
        while (i < n && paragraph.at(i) == u' ')
            ++i;
        const QString spaces = paragraph.mid(spacesBegin, i - spacesBegin);
        const qsizetype wordBegin = i;
        while (i < n && paragraph.at(i) != u' ')
            ++i;
        const QString word = paragraph.mid(wordBegin, i - wordBegin);

        // Happens only at the end of the paragraph, or the word loop would have taken at least one
        // character.
        if (word.isEmpty()) {
            // Spaces at the end of the paragraph: kept while they fit, and
            // never the cause of a new line.
            if (!lineHasWord || measure(line + spaces) <= width)
                line += spaces;
            break;
        }
        // A flag rather than a test for an empty line, because the line may already hold leading
        // spaces without a word.
        if (!lineHasWord) {
            // The first word of a line goes on it however wide it is; only
            // the paragraph's leading spaces precede it.
            line += spaces + word;
            lineHasWord = true;
        } else if (measure(line + spaces + word) <= width) {
            line += spaces + word;
        } else {
            out.push_back(line);
            // The new line starts with its word, so lineHasWord rightly stays true, and the spaces
            // before the word are dropped.
            line = word;
        }
    }
    out.push_back(line);
}

} // namespace

std::vector<QString> wrapLines(
    const QString &text, int width, bool wordWrap, const std::function<int(const QString &)> &measure)
{
    std::vector<QString> lines;
    for (const QString &paragraph : paragraphs(text)) {
        if (wordWrap)
            wrapParagraph(paragraph, width, measure, lines);
        else
            lines.push_back(paragraph);
    }
    return lines;
}

std::vector<QString> wrapLines(const QString &text, int width, bool wordWrap, const QFontMetrics &metrics)
{
    // The metrics are captured by reference, which is enough because the function is called only
    // during this call.
    return wrapLines(text, width, wordWrap, [&metrics](const QString &s) { return metrics.horizontalAdvance(s); });
}

TLabel::TLabel(QWidget *parent)
    : TControl(parent, Kind::Graphic)
{
}

void TLabel::SetCaption(const std::string &caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    setAccessibleName(text());
    textChanged();
}

void TLabel::SetFont(const TFont &font)
{
    // The comparison includes the colour, so a change of colour alone also gets through and
    // repaints.
    if (font_ == font)
        return;
    font_ = font;
    setFont(font_.toQFont());
    textChanged();
}

TColor TLabel::Color() const
{
    if (color_)
        return *color_;
    // Read at each call and not stored, so a label without its own colour picks up the parent's
    // current one at its next paint.
    const QWidget *source = parentWidget() ? parentWidget() : this;
    return source->palette().color(QPalette::Window);
}

void TLabel::SetColor(const TColor &color)
{
    // An unset colour equals no colour, so setting even the parent's present colour is stored and
    // ends the following of the parent.
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void TLabel::SetTransparent(bool transparent)
{
    if (transparent_ == transparent)
        return;
    transparent_ = transparent;
    update();
}

void TLabel::SetWordWrap(bool wordWrap)
{
    if (wordWrap_ == wordWrap)
        return;
    wordWrap_ = wordWrap;
    textChanged();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    if (alignment_ == alignment)
        return;
    alignment_ = alignment;
    update();
}

void TLabel::SetLayout(TTextLayout layout)
{
    if (layout_ == layout)
        return;
    layout_ = layout;
    update();
}

void TLabel::SetAutoSize(bool autoSize)
{
    if (autoSize_ == autoSize)
        return;
    autoSize_ = autoSize;
    // Switching on fits the bounds at once; switching off returns from there immediately and keeps
    // the present size.
    adjustBounds();
    update();
}

std::vector<QString> TLabel::Lines() const
{
    return wrapLines(text(), width(), wordWrap_, QFontMetrics(font_.toQFont()));
}

QString TLabel::text() const
{
    return toQt(caption_);
}

void TLabel::textChanged()
{
    adjustBounds();
    update();
}

void TLabel::adjustBounds()
{
    if (!autoSize_)
        return;
    const QFontMetrics metrics(font_.toQFont());
    const std::vector<QString> lines = wrapLines(text(), width(), wordWrap_, metrics);
    // The line height comes from the Windows metrics, as in paintEvent, while widths come from Qt.
    // Two lines of the default font take 2 * (11 + 2) = 26 pixels.
    const int newHeight = static_cast<int>(lines.size()) * windowsLineMetrics(font_).height();
    // A wrapped label keeps its width and grows downwards; otherwise it
    // takes the width of its widest line.
    int newWidth = width();
    if (!wordWrap_) {
        newWidth = 0;
        for (const QString &line : lines)
            newWidth = std::max(newWidth, metrics.horizontalAdvance(line));
    }
    // Ends the loop through resizeEvent, which setGeometry can set off: the second round finds the
    // size already right.
    if (newWidth == width() && newHeight == height())
        return;
    // A right-aligned label keeps its right edge, any other its left.
    const int left = alignment_ == TAlignment::taRightJustify ? x() + width() - newWidth : x();
    // When a right-aligned label at x 100 shrinks from 50 to 30 pixels, left becomes 120 and the
    // right edge stays at 150.
    setGeometry(left, y(), newWidth, newHeight);
}

void TLabel::resizeEvent(QResizeEvent *event)
{
    TControl::resizeEvent(event);
    // New bounds given to a sized-to-text label snap back to its text.
    adjustBounds();
}

void TLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!transparent_)
        painter.fillRect(rect(), Color());

    const QFont qfont = font_.toQFont();
    const QFontMetrics metrics(qfont);
    const LineMetrics lineMetrics = windowsLineMetrics(font_);
    const std::vector<QString> lines = wrapLines(text(), width(), wordWrap_, metrics);
    const int blockHeight = static_cast<int>(lines.size()) * lineMetrics.height();

    int top = 0;
    // Goes negative when the text is taller than the label: 26 pixels of text in a height of 20
    // start at -3, overflowing equally at both ends.
    if (layout_ == TTextLayout::tlCenter)
        top = (height() - blockHeight) / 2;
    else if (layout_ == TTextLayout::tlBottom)
        top = height() - blockHeight;

    painter.setFont(qfont);
    painter.setPen(font_.color);
    for (const QString &line : lines) {
        const int advance = metrics.horizontalAdvance(line);
        int left = 0;
        if (alignment_ == TAlignment::taCenter)
            left = (width() - advance) / 2;
        else if (alignment_ == TAlignment::taRightJustify)
            left = width() - advance;
        // Text is placed by its baseline, so the ascent is added to the line's top: 11 and then 24
        // for the first two lines of the default font at the top.
        drawFontText(painter, QPoint(left, top + lineMetrics.ascent), line, font_);
        top += lineMetrics.height();
    }
}

} // namespace vcl
