#pragma once

#include "toolkit/control.h"

#include <QPointer>
#include <string>

namespace vcl {

class TAction;

// A flat push button. A graphic control: the parent shows through it. A
// left press and release inside it clicks it, only if the press began on
// it; the second press of a double click clicks it again. It never takes
// the keyboard focus and its caption has no accelerator. A flat button
// shows its frame only while the pointer is really over it and its window
// takes the pointer: not once the window is hidden or blocked by a modal
// window, and again from where the pointer is when it shows or is freed.
class TSpeedButton : public TControl {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget *parent);

    const std::string &Caption() const { return caption_; }
    void SetCaption(const std::string &caption);

    // The colour is the caption's.
    const TFont &Font() const { return font_; }
    void SetFont(const TFont &font);

    bool Flat() const { return flat_; }
    void SetFlat(bool flat);

    // Links the button to `action`: it takes the action's caption, and a
    // click without an OnClick handler executes the action.
    TAction *Action() const;
    void SetAction(TAction *action);

    // What a completed click does: OnClick if set, else the action. Runs
    // inside the failure boundary, as it is entered from the event loop
    // (pointer or accessibility).
    void Click();

    TNotifyEvent OnClick;

    // Drawn raised: the pointer is over it. Drawn lowered: a left press
    // began on it and the pointer is still over it.
    bool hovered() const { return hovered_; }
    bool pressed() const { return armed_ && hovered_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setHovered(bool hovered);
    void forgetPointer();
    void followPointer();
    void takeActionCaption();

    std::string caption_;
    TFont font_;
    bool flat_ = false;
    QPointer<TAction> action_;
    QMetaObject::Connection actionLink_;
    bool armed_ = false; // a left press began on the button and is not yet released
    bool hovered_ = false;
    bool blocked_ = false; // a modal window takes the pointer from this one's window
};

} // namespace vcl
