/*
 * Gives child widgets their mouse handling and stacking order. Moves and presses are accepted,
 * then passed to the bound handlers through guarded(), so a throwing handler ends in a report.
 * Creating a control or bringing a graphic one forward ends in restackChildren(), which relies on
 * the kind set at construction.
 */
#include "toolkit/control.h"

#include "toolkit/boundary.h"

#include <QMouseEvent>

namespace vcl {

TControl::TControl(QWidget *parent, Kind kind)
    : QWidget(parent)
    , kind_(kind)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // A new child starts on top of its siblings, so a graphic one would cover the windowed ones.
    if (parent)
        restackChildren(parent);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
}

void TControl::SetName(const QString &name)
{
    setObjectName(name);
}

void TControl::SetEnabled(bool enabled)
{
    if (isEnabled() == enabled)
        return;
    setEnabled(enabled);
    update();
}

void TControl::BringToFront()
{
    raise();
    if (!isWindowed() && parentWidget())
        restackChildren(parentWidget());
}

void TControl::mouseMoveEvent(QMouseEvent *event)
{
    // A control takes the pointer over its whole rectangle, handler or not.
    event->accept();
    if (OnMouseMove)
        guarded([&] { OnMouseMove(this); });
}

void TControl::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (OnMouseDown) {
        const TMouseButton button = toMouseButton(event->button());
        guarded([&] { OnMouseDown(this, button); });
    }
}

void TControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press like the first.
    mousePressEvent(event);
}

void TControl::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void restackChildren(QWidget *parent)
{
    QList<QWidget *> windowed;
    // Collected first because raise() reorders the list being walked; raising in the old order
    // turns G1 W1 G2 W2 into G1 G2 W1 W2.
    for (QObject *child : parent->children()) {
        auto *control = qobject_cast<TControl *>(child);
        if (control && control->isWindowed())
            windowed.append(control);
    }
    for (QWidget *w : windowed)
        w->raise();
}

TMouseButton toMouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return TMouseButton::mbRight;
    case Qt::MiddleButton:
        return TMouseButton::mbMiddle;
    // Any other button, such as a side button, counts as left.
    default:
        return TMouseButton::mbLeft;
    }
}

} // namespace vcl
