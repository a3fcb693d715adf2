#pragma once

// What an X11 window manager needs to hear from our windows that Qt has no
// API for: a title bar without boxes that can still be minimised, a caption
// that stays empty, the taskbar text, and the size of the frame before the
// window is first mapped. Every function does nothing on other platforms
// (offscreen, Wayland), where the window system decides these itself.

#include <QMargins>
#include <QRect>
#include <functional>
#include <optional>

class QString;
class QWidget;

namespace vcl::x11 {

// The title bar carries the caption, no system menu and no minimise or
// maximise box; a close box only with `closeBox`. Window managers that draw
// a minimise box wherever minimising is allowed (KWin, xfwm4) are told it is
// not; `minimisable` allows it for the moment the program minimises the
// window itself, since some refuse the request otherwise. Those that draw
// boxes by the decorations or a layout of their own (icewm, mutter) are
// told that minimising is allowed, so that their taskbars minimise too.
void setTitleBar(QWidget *window, bool closeBox, bool minimisable = false);

// Tells the window manager that `window`, which Qt's hints let it resize,
// cannot be: some (openbox) answer for a frame with resize handles that
// they leave off once they see the fixed size.
void setFixedFrame(QWidget *window);

// The caption exactly as given, also when empty (Qt would put the program's
// name there), and the text a taskbar shows for the window.
void setNames(QWidget *window, const QString &caption, const QString &iconName);

// The frame the window manager puts around the window, in the window's own
// pixels; asked of the window manager when the window has none yet, and
// remembered. Nothing when no X11 window manager runs, or when the one that
// runs does not answer within a quarter of a second (it is not asked again).
// When the window manager does not answer, the frame it put round an
// earlier window of the same kind (main, owned or tool window) is taken;
// one that cannot be asked at all frames, before the first window of each
// kind is shown, a minimised stand-in that is never drawn (once, within
// half a second).
std::optional<QMargins> frameExtents(QWidget *window);

// The window with the frame the window manager puts round it; the window
// alone where the frame is not known.
QRect frameGeometry(QWidget *window);

// Moves `window` so that its frame, not only its client area, is centred on
// `area`. A window manager that tells a frame only once it has drawn it
// leaves the window placed without one: `again` (if any) then runs once the
// frame is drawn, within two seconds of the call, to centre it again.
void centreFrame(QWidget *window, const QRect &area, std::function<void()> again);

} // namespace vcl::x11
