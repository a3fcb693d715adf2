// On Windows the window system takes Qt's own window hints; only an empty
// caption needs help, since Qt would put the program's name there.

#include "toolkit/x11_window.h"

#include <QString>
#include <QWidget>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace vcl::x11 {

void setTitleBar(QWidget *, bool, bool)
{
}

// A fixed-size window's frame on Windows has no resize border already.
void setFixedFrame(QWidget *)
{
}

void setNames(QWidget *window, const QString &caption, const QString &)
{
    if (caption.isEmpty())
        ::SetWindowTextW(reinterpret_cast<HWND>(window->winId()), L"");
}

std::optional<QMargins> frameExtents(QWidget *)
{
    return std::nullopt;
}

// Windows places a window by its client area as Qt gives it; no frame is
// learnt, so the client area is what is centred, as it always was here.
QRect frameGeometry(QWidget *window)
{
    return window->geometry();
}

void centreFrame(QWidget *window, const QRect &area, std::function<void()>)
{
    QRect placed(QPoint(0, 0), window->size());
    placed.moveCenter(area.center());
    window->setGeometry(placed);
}

} // namespace vcl::x11
