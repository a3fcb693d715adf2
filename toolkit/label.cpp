#include "toolkit/label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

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

// One word of a paragraph with the run of spaces before it.
struct Token {
    QString spaces;
    QString word;
};

// Wraps greedily: each line takes words while the whole line, measured as
// one text, fits. Measuring every candidate line shapes the line again at
// every word; instead the widths of the words alone guess where each line
// ends, and whole-line measurements move the guess to the last word that
// fits (a line's width only grows as words are added), so a line costs
// about two measurements of its own length.
void wrapParagraph(
    const QString &paragraph, int width, const std::function<int(const QString &)> &measure, std::vector<QString> &out)
{
    std::vector<Token> tokens;
    QString trailing;
    for (qsizetype i = 0, n = paragraph.size(); i < n;) {
        const qsizetype spacesBegin = i;
        while (i < n && paragraph.at(i) == u' ')
            ++i;
        const qsizetype wordBegin = i;
        while (i < n && paragraph.at(i) != u' ')
            ++i;
        if (i == wordBegin)
            trailing = paragraph.mid(spacesBegin);
        else
            tokens.push_back(
                { paragraph.mid(spacesBegin, wordBegin - spacesBegin), paragraph.mid(wordBegin, i - wordBegin) });
    }
    if (tokens.empty()) {
        // Spaces alone (or nothing) make one line as they are.
        out.push_back(trailing);
        return;
    }
    // A run of spaces is measured once for each length it comes in.
    std::vector<int> spacesWidth(tokens.size()), wordWidth(tokens.size());
    std::vector<std::pair<qsizetype, int>> runs;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const qsizetype run = tokens[i].spaces.size();
        auto known = std::find_if(runs.begin(), runs.end(), [run](const auto &r) { return r.first == run; });
        if (known == runs.end())
            known = runs.insert(runs.end(), { run, run == 0 ? 0 : measure(tokens[i].spaces) });
        spacesWidth[i] = known->second;
        wordWidth[i] = measure(tokens[i].word);
    }

    // Words first..last as one line: the paragraph's leading spaces stay on
    // its first line, the run of spaces at a break is dropped.
    const auto lineOf = [&](std::size_t first, std::size_t last) {
        QString line = first == 0 ? tokens[0].spaces + tokens[0].word : tokens[first].word;
        for (std::size_t i = first + 1; i <= last; ++i)
            line += tokens[i].spaces + tokens[i].word;
        return line;
    };
    std::size_t first = 0;
    for (;;) {
        // The first word of a line goes on it however wide it is.
        std::size_t last = first;
        int estimate = (first == 0 ? spacesWidth[0] : 0) + wordWidth[first];
        while (last + 1 < tokens.size() && estimate + spacesWidth[last + 1] + wordWidth[last + 1] <= width) {
            ++last;
            estimate += spacesWidth[last] + wordWidth[last];
        }
        while (last > first && measure(lineOf(first, last)) > width)
            --last;
        while (last + 1 < tokens.size() && measure(lineOf(first, last + 1)) <= width)
            ++last;
        QString line = lineOf(first, last);
        if (last + 1 == tokens.size()) {
            // Spaces at the end of the paragraph: kept while they fit, and
            // never the cause of a new line.
            if (!trailing.isEmpty() && measure(line + trailing) <= width)
                line += trailing;
            out.push_back(line);
            return;
        }
        out.push_back(line);
        first = last + 1;
    }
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
    return wrapped().lines;
}

const TLabel::Wrapped &TLabel::wrapped() const
{
    Wrapped &w = wrapped_;
    // Unwrapped lines do not depend on the width.
    if ((w.width == width() || !wordWrap_) && w.wordWrap == wordWrap_ && w.font == font_ && w.caption == caption_)
        return w;
    const QFontMetrics metrics(font_.toQFont());
    w.lines = wrapLines(text(), width(), wordWrap_, metrics);
    w.advances.clear();
    w.caption = caption_;
    w.width = width();
    w.wordWrap = wordWrap_;
    w.font = font_;
    return w;
}

const std::vector<int> &TLabel::lineAdvances() const
{
    const Wrapped &w = wrapped();
    if (w.advances.size() != w.lines.size()) {
        const QFontMetrics metrics(font_.toQFont());
        for (const QString &line : w.lines)
            w.advances.push_back(metrics.horizontalAdvance(line));
    }
    return w.advances;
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
    const Wrapped &lines = wrapped();
    const int newHeight = static_cast<int>(lines.lines.size()) * windowsLineMetrics(font_).height();
    // A wrapped label keeps its width and grows downwards; otherwise it
    // takes the width of its widest line.
    int newWidth = width();
    if (!wordWrap_) {
        newWidth = 0;
        for (const int advance : lineAdvances())
            newWidth = std::max(newWidth, advance);
    }
    if (newWidth == width() && newHeight == height())
        return;
    // A right-aligned label keeps its right edge, any other its left.
    const int left = alignment_ == TAlignment::taRightJustify ? x() + width() - newWidth : x();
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

    const LineMetrics lineMetrics = windowsLineMetrics(font_);
    const Wrapped &lines = wrapped();
    const int blockHeight = static_cast<int>(lines.lines.size()) * lineMetrics.height();

    int top = 0;
    if (layout_ == TTextLayout::tlCenter)
        top = (height() - blockHeight) / 2;
    else if (layout_ == TTextLayout::tlBottom)
        top = height() - blockHeight;

    painter.setFont(font_.toQFont());
    painter.setPen(font_.color);
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        const QString &line = lines.lines[i];
        int left = 0;
        if (alignment_ == TAlignment::taCenter)
            left = (width() - lineAdvances()[i]) / 2;
        else if (alignment_ == TAlignment::taRightJustify)
            left = width() - lineAdvances()[i];
        drawFontText(painter, QPoint(left, top + lineMetrics.ascent), line, font_);
        top += lineMetrics.height();
    }
}

} // namespace vcl
