#pragma once

#include "toolkit/control.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QFontMetrics;

namespace vcl {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

// Breaks `text` into the lines a label shows. CR LF, a lone LF and a lone
// CR end a line. With `wordWrap`, a line is broken only at a run of spaces,
// never inside a word: a word wider than `width` stays whole and overflows.
// The run of spaces at a break is dropped; every other space is kept as it
// is, leading ones included. `measure` gives the advance width of a string.
std::vector<QString> wrapLines(
    const QString &text, int width, bool wordWrap, const std::function<int(const QString &)> &measure);
std::vector<QString> wrapLines(const QString &text, int width, bool wordWrap, const QFontMetrics &metrics);

// A static text. A graphic control: it has no window of its own, paints its
// lines with the Windows line metrics of its font, and fills its rectangle
// with its colour unless transparent. Until it is given a colour of its own
// it shows its parent's (the form's or panel's) colour.
class TLabel : public TControl {
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent);

    const std::string &Caption() const { return caption_; }
    void SetCaption(const std::string &caption);

    const TFont &Font() const { return font_; }
    void SetFont(const TFont &font);

    // The fill colour: its own once set, else the parent's.
    TColor Color() const;
    void SetColor(const TColor &color);
    bool ParentColor() const { return !color_.has_value(); }

    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);

    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);

    // Off by default: the layouts give every label but one its size.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    // The lines as they are shown at the current width.
    std::vector<QString> Lines() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The lines at the current width, wrapped once for each caption, width
    // and font they are asked for, and their advance widths once needed.
    struct Wrapped {
        std::string caption;
        int width = -1;
        bool wordWrap = false;
        TFont font;
        std::vector<QString> lines;
        mutable std::vector<int> advances;
    };
    const Wrapped &wrapped() const;
    const std::vector<int> &lineAdvances() const;

    QString text() const;
    void textChanged();
    void adjustBounds();

    std::string caption_;
    TFont font_;
    std::optional<TColor> color_;
    bool transparent_ = false;
    bool wordWrap_ = false;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    TTextLayout layout_ = TTextLayout::tlTop;
    bool autoSize_ = false;
    mutable Wrapped wrapped_;
};

} // namespace vcl
