#pragma once

#include "toolkit/graphics.h"
#include "toolkit/object.h"

#include <QWidget>

namespace vcl {

// Base of every control: a child widget with bounds, Tag, Enabled and the
// pointer events the layouts bind. Graphic controls (pictures, labels,
// flat buttons) always stack below windowed ones (panels, the text box)
// among their siblings.
class TControl : public QWidget, public TObject {
    Q_OBJECT
public:
    enum class Kind { Graphic, Windowed };

    TControl(QWidget *parent, Kind kind);

    bool isWindowed() const { return kind_ == Kind::Windowed; }

    void SetBounds(int left, int top, int width, int height);
    void SetName(const QString &name);

    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled);

    bool Visible() const { return !isHidden(); }
    void SetVisible(bool visible) { setVisible(visible); }

    // Raises this control among its siblings; windowed siblings stay above
    // a graphic control.
    void BringToFront();

    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Kind kind_;
};

// Keeps the windowed children of `parent` above its graphic children,
// preserving the order within each kind.
void restackChildren(QWidget *parent);

TMouseButton toMouseButton(Qt::MouseButton button);

} // namespace vcl
