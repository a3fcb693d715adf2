#pragma once

#include "toolkit/control.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class QTextEdit;

namespace vcl {

class TRichEdit;

// The text of a rich-text box, loaded whole from a file.
class TRichEditLines {
public:
    explicit TRichEditLines(TRichEdit &owner)
        : owner_(owner)
    {
    }

    // Reads the file as rich text, else as plain code-page text; a
    // successful load replaces the whole text, a failed one leaves it.
    void LoadFromFile(const std::string &fileName);
    // The same, over a file's bytes.
    void loadFromBytes(std::span<const std::uint8_t> bytes);
    // The plain text shown, UTF-8, paragraphs separated by '\n'.
    std::string Text() const;

private:
    // Up to this much text, in as many paragraphs and runs, a load is laid
    // out whole in the shown document; past it, only as far as the box
    // shows (see loadFromBytes).
    static constexpr std::size_t kMaxInPlaceText = 16 * 1024;
    static constexpr std::size_t kMaxInPlaceBlocks = 1024;
    // Past this many paragraphs, those that show the same as lines of the
    // block before share it (BlockPacking::Lines): the time to fill the box
    // and its memory grow with its blocks.
    static constexpr std::size_t kMaxOwnBlocks = 100'000;
    // A text laid out whole at once still lays out first only what the box
    // shows: the paragraphs and tables past about this much text wait,
    // hidden, until the box is on screen (TRichEdit::layOutRest). Less
    // than the box shows at the smallest size a description uses; if what
    // is laid out falls short of the box, more is, before the first paint.
    static constexpr int kFirstLaidOut = 800;

    TRichEdit &owner_;
};

// The read-only rich-text box: the only control that takes the keyboard,
// where keys scroll and select. Its editor is made when first needed (a
// load, or the box's first showing), so a box in a hidden window costs
// little until then.
class TRichEdit : public TControl {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget *parent);

    TRichEditLines &Lines() { return lines_; }
    const TRichEditLines &Lines() const { return lines_; }

    void SetColor(const TColor &color);
    const TColor &Color() const { return color_; }
    void SetFont(const TFont &font);
    const TFont &Font() const { return font_; }

    // Makes the editor if it is not made yet.
    QTextEdit *editor() const;
    // Lays out what a load left for after the box's first paint, if any:
    // the box does so itself right after that paint, or at a key.
    void layOutRest();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The box lays out a long text in steps, and to show its end at once
    // would lay out the whole text first: until it has, the key to the end
    // goes to the end of what it has laid out, and the keys that select to
    // the end or all do nothing, and the keys that move on forward stop at
    // the edge of what is laid out until the box has laid out more. A text
    // of a few pages is laid out whole at the first key, and after the
    // box's first paint.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TRichEditLines;
    void applyLook();
    // Hides the text from `position` on, inside the edit that loads it,
    // so that its layout leaves that part for later.
    void hideFrom(int position);
    // Shows and lays out the hidden part of the text up to `position`, and
    // returns whether any stays hidden.
    bool layOutUpTo(int position);

    // Where the part of the text not laid out yet begins; -1 when none is.
    int hiddenFrom_ = -1;
    bool restPending_ = false;

    // Made from a const accessor too: the editor is how the box looks, not
    // a state of its own.
    mutable QTextEdit *editor_ = nullptr;
    TRichEditLines lines_;
    TColor color_ = clr::White;
    TFont font_;
};

} // namespace vcl
