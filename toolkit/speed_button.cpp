#include "toolkit/speed_button.h"

#include "toolkit/action.h"
#include "toolkit/boundary.h"
#include "toolkit/panel.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace vcl {

TSpeedButton::TSpeedButton(QWidget *parent)
    : TControl(parent, Kind::Graphic)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(font_.toQFont());
}

void TSpeedButton::SetCaption(const std::string &caption)
{
    // Besides sparing a repaint, this lets a linked action report changes that leave its caption
    // alone at no cost.
    if (caption_ == caption)
        return;
    caption_ = caption;
    setAccessibleName(toQt(caption_));
    update();
}

void TSpeedButton::SetFont(const TFont &font)
{
    if (font_ == font)
        return;
    font_ = font;
    // The widget's own font is kept in step, though painting builds its font from font_.
    setFont(font_.toQFont());
    update();
}

void TSpeedButton::SetFlat(bool flat)
{
    if (flat_ == flat)
        return;
    flat_ = flat;
    update();
}

TAction *TSpeedButton::Action() const
{
    return action_.data();
}

// Passing null unlinks the button but leaves the last caption in place.
void TSpeedButton::SetAction(TAction *action)
{
    if (action_ == action)
        return;
    // The old link must go before the new one is made, or the former action's changes would still
    // reach this button.
    disconnect(actionLink_);
    action_ = action;
    if (action_) {
        actionLink_ = connect(action_, &TAction::changed, this, &TSpeedButton::takeActionCaption);
        takeActionCaption();
    }
}

// Runs at linking and on every change of the action, so a caption set by hand lasts only until the
// next change. The action is held by a QPointer, which turns null when the action is destroyed.
void TSpeedButton::takeActionCaption()
{
    if (action_)
        SetCaption(action_->Caption());
}

void TSpeedButton::Click()
{
    guarded([this] {
        if (OnClick)
            OnClick(this);
        else if (action_)
            action_->Execute();
    });
}

void TSpeedButton::mousePressEvent(QMouseEvent *event)
{
    TControl::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    armed_ = true;
    // Down() needs both flags, so a press marks the pointer as inside even if no enter event came
    // first. The explicit update is needed because setHovered does nothing when the flag was
    // already set.
    setHovered(true);
    update();
}

void TSpeedButton::mouseReleaseEvent(QMouseEvent *event)
{
    TControl::mouseReleaseEvent(event);
    // A release whose press began elsewhere, or was dropped by disabling, is ignored.
    if (event->button() != Qt::LeftButton || !armed_)
        return;
    armed_ = false;
    const bool inside = rect().contains(event->position().toPoint());
    // Dragging off and releasing there ends the press without a click.
    setHovered(inside);
    update();
    // The state is settled before the click: its handler may open a modal
    // window or disable this very button.
    if (inside)
        Click();
}

void TSpeedButton::mouseMoveEvent(QMouseEvent *event)
{
    // While the left button is held the pointer is grabbed, so enter and
    // leave do not arrive; the position tells whether the button is down.
    setHovered(rect().contains(event->position().toPoint()));
    TControl::mouseMoveEvent(event);
}

void TSpeedButton::enterEvent(QEnterEvent *event)
{
    TControl::enterEvent(event);
    setHovered(true);
}

void TSpeedButton::leaveEvent(QEvent *event)
{
    TControl::leaveEvent(event);
    setHovered(false);
}

void TSpeedButton::changeEvent(QEvent *event)
{
    TControl::changeEvent(event);
    // A press in progress is forgotten: re-enabling must not finish it.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        forgetPointer();
}

// Nothing tells a button that its window went away under the pointer: a
// window closed by its own button would come back with the frame raised.
void TSpeedButton::hideEvent(QHideEvent *event)
{
    TControl::hideEvent(event);
    forgetPointer();
}

void TSpeedButton::showEvent(QShowEvent *event)
{
    TControl::showEvent(event);
    // Looked at once the window is on the screen, which it is not yet while
    // its controls are told they show.
    QMetaObject::invokeMethod(this, &TSpeedButton::followPointer, Qt::QueuedConnection);
}

bool TSpeedButton::event(QEvent *event)
{
    // Qt passes these to every control of a window that a modal window
    // blocks or frees. While blocked, the window gets no pointer events,
    // so none would say where the pointer went.
    if (event->type() == QEvent::WindowBlocked) {
        blocked_ = true;
        forgetPointer();
    } else if (event->type() == QEvent::WindowUnblocked) {
        blocked_ = false;
        followPointer();
    }
    return TControl::event(event);
}

void TSpeedButton::forgetPointer()
{
    armed_ = false;
    setHovered(false);
}

// Over this button means the topmost widget under the pointer, so another
// window lying over it counts too.
void TSpeedButton::followPointer()
{
    setHovered(isVisible() && isEnabled() && !blocked_ && QApplication::widgetAt(QCursor::pos()) == this);
}

void TSpeedButton::setHovered(bool hovered)
{
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    update();
}

void TSpeedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool enabled = isEnabled();
    const bool down = enabled && pressed();
    QRect frame = rect();
    if (flat_) {
        // No frame at rest; raised under the pointer, lowered while held.
        if (down)
            drawFrame3D(painter, frame, clr::BtnShadow, clr::BtnHighlight, 1);
        else if (enabled && hovered_)
            drawFrame3D(painter, frame, clr::BtnHighlight, clr::BtnShadow, 1);
    } else {
        painter.fillRect(frame, clr::BtnFace);
        if (down) {
            drawFrame3D(painter, frame, clr::BtnShadow, clr::BtnHighlight, 1);
        } else {
            drawFrame3D(painter, frame, clr::BtnHighlight, clr::Black, 1);
            drawFrame3D(painter, frame, clr::BtnFace, clr::BtnShadow, 1);
        }
    }

    const QString text = toQt(caption_);
    if (text.isEmpty())
        return;
    const QFont qfont = font_.toQFont();
    const QFontMetrics metrics(qfont);
    const LineMetrics line = windowsLineMetrics(font_);
    QPoint origin(
        (width() - metrics.horizontalAdvance(text) + 1) / 2, (height() - line.height() + 1) / 2 + line.ascent);
    if (down)
        origin += QPoint(1, 1);

    painter.setFont(qfont);
    if (enabled) {
        painter.setPen(font_.color);
        drawFontText(painter, origin, text, font_);
    } else {
        // The classic engraved look: a highlight one pixel down-right under
        // the caption in shadow.
        painter.setPen(clr::BtnHighlight);
        drawFontText(painter, origin + QPoint(1, 1), text, font_);
        painter.setPen(clr::BtnShadow);
        drawFontText(painter, origin, text, font_);
    }
}

} // namespace vcl
