#include "toolkit/form.h"

#include "toolkit/application.h"
#include "toolkit/boundary.h"
#include "toolkit/x11_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace vcl {

TForm::TForm()
    : QWidget(nullptr)
{
    setMouseTracking(true);
    setAutoFillBackground(true);
    applyColor();
    setFont(font_.toQFont());
    applyWindowFlags();
}

void TForm::SetCaption(const std::string &caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    setWindowTitle(toQt(caption_));
    if (isVisible())
        tellWindowManager();
}

void TForm::SetClientSize(int width, int height)
{
    setFixedSize(width, height);
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    if (borderStyle_ == style)
        return;
    borderStyle_ = style;
    applyWindowFlags();
}

void TForm::SetBorderIcons(bool closeBox)
{
    if (closeBox_ == closeBox)
        return;
    closeBox_ = closeBox;
    applyWindowFlags();
}

void TForm::SetColor(const TColor &color)
{
    if (color_ == color)
        return;
    color_ = color;
    applyColor();
}

// Children without a font of their own take the form's, as they do on the
// classic system.
void TForm::SetFont(const TFont &font)
{
    if (font_ == font)
        return;
    font_ = font;
    setFont(font_.toQFont());
}

void TForm::applyColor()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color_);
    setPalette(p);
}

void TForm::applyWindowFlags()
{
    const bool owned = Application && Application->MainForm() && Application->MainForm() != this;
    Qt::WindowFlags flags = borderStyle_ == TFormBorderStyle::bsToolWindow ? Qt::Tool : owned ? Qt::Dialog : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox_)
        flags |= Qt::WindowCloseButtonHint;
    // Qt adds the system-menu hint to a close box. Set again, the flags
    // make Qt ask the window manager at the next showing to place the
    // frame where the window was (north-west gravity), not the window.
    if ((windowFlags() & ~Qt::WindowSystemMenuHint) == flags)
        return;
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible)
        show();
}

// Said again before every showing: Qt writes its own hints and its
// fallback caption whenever it makes the native window.
void TForm::tellWindowManager()
{
    x11::setTitleBar(this, closeBox_);
    x11::setNames(this, windowTitle(), Application ? toQt(Application->Title()) : windowTitle());
}

// Where the form is centred: on the main window's frame or the desktop's
// free area; nowhere for a designed position.
std::optional<QRect> TForm::showingArea() const
{
    TForm *main = Application ? Application->MainForm() : nullptr;
    if (position_ == TPosition::poMainFormCenter && main && main != this && main->isVisible() && !main->isMinimized())
        return x11::frameGeometry(main);
    if (position_ == TPosition::poDesigned)
        return std::nullopt;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

// Centres the frame, not just the client area, so a window comes back to
// the same place on every showing whatever frame the window manager draws.
void TForm::placeForShowing()
{
    if (const std::optional<QRect> area = showingArea())
        x11::centreFrame(this, *area, [this] {
            if (!isVisible())
                return;
            if (const std::optional<QRect> now = showingArea())
                x11::centreFrame(this, *now, {});
        });
}

void TForm::Show()
{
    applyWindowFlags();
    tellWindowManager();
    placeForShowing();
    show();
    raise();
    activateWindow();
}

int TForm::ShowModal()
{
    if (isVisible())
        hide();
    applyWindowFlags(); // before the native window gets its owner
    setWindowModality(Qt::ApplicationModal);
    // Keep the modal window above the one it was opened from.
    QWidget *opener = QApplication::activeWindow();
    if (!opener && Application)
        opener = Application->MainForm();
    if (opener && opener != this) {
        winId();
        if (QWindow *handle = windowHandle())
            handle->setTransientParent(opener->windowHandle());
    }

    QEventLoop loop;
    modalLoop_ = &loop;
    Show();
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
    if (opener && opener->isVisible())
        opener->activateWindow();
    return mrCancel;
}

void TForm::Minimize()
{
    x11::setTitleBar(this, closeBox_, true);
    showMinimized();
}

void TForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Up again: minimising is allowed only while the program asks for it.
    if (!isMinimized() && testAttribute(Qt::WA_WState_Created))
        x11::setTitleBar(this, closeBox_);
    // Minimised from the window manager or restored from the taskbar: the
    // application's other windows follow, so a modal window never stays
    // behind alone, nor vanishes alone. The program's own changes are what
    // it asked for; the window system's are looked at once the events
    // queued with them are in, since it also confirms each of our requests
    // and a late confirmation must not start another round.
    if (!event->spontaneous())
        minimizedAsAsked_ = isMinimized();
    else
        QMetaObject::invokeMethod(
            this, [this] { followWindowState(); }, Qt::QueuedConnection);
}

void TForm::followWindowState()
{
    if (!Application || !isVisible() || isMinimized() == minimizedAsAsked_)
        return;
    minimizedAsAsked_ = isMinimized();
    if (minimizedAsAsked_)
        Application->Minimize();
    else
        Application->Restore();
}

void TForm::closeEvent(QCloseEvent *event)
{
    // The window manager's close (Alt+F4, a window list) on a form without
    // a close box is not offered to the visitor: the form's own buttons
    // close it.
    if (event->spontaneous() && !closeBox_) {
        event->ignore();
        return;
    }
    event->accept();
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}

void TForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimised window is hidden too, but stays shown.
    if (modalLoop_ && !isMinimized() && !isVisible())
        modalLoop_->quit();
}

void TForm::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (OnMouseMove)
        guarded([&] { OnMouseMove(this); });
}

void TForm::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

} // namespace vcl
