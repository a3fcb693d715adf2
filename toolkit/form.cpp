#include "toolkit/form.h"

#include "toolkit/application.h"
#include "toolkit/boundary.h"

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
    Qt::WindowFlags flags = borderStyle_ == TFormBorderStyle::bsToolWindow ? Qt::Tool : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox_)
        flags |= Qt::WindowCloseButtonHint;
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible)
        show();
}

void TForm::placeForShowing()
{
    QRect area;
    if (position_ == TPosition::poMainFormCenter && Application && Application->MainForm()
        && Application->MainForm() != this && Application->MainForm()->isVisible()
        && !Application->MainForm()->isMinimized()) {
        area = Application->MainForm()->geometry();
    } else if (position_ != TPosition::poDesigned) {
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        area = screen->availableGeometry();
    } else {
        return;
    }
    QRect mine(QPoint(0, 0), size());
    mine.moveCenter(area.center());
    move(mine.topLeft());
}

void TForm::Show()
{
    placeForShowing();
    show();
    raise();
    activateWindow();
}

int TForm::ShowModal()
{
    if (isVisible())
        hide();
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

void TForm::closeEvent(QCloseEvent *event)
{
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
