#pragma once

#include "toolkit/graphics.h"
#include "toolkit/object.h"

#include <QRect>
#include <QWidget>
#include <optional>
#include <string>

class QEventLoop;

namespace vcl {

enum class TFormBorderStyle {
    bsSingle, // fixed frame with a title bar
    bsToolWindow, // narrow title bar whose only box is a close box
};

enum class TPosition { poDesigned, poScreenCenter, poMainFormCenter };

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

// A top-level window whose size is its client area. Closing the main form
// ends the program; closing any other form only hides it. The window
// manager's close request is refused on a form without a close box. A form
// other than the main one belongs to it: window managers keep it above the
// main form and off the taskbar. Minimising any form minimises the
// application.
class TForm : public QWidget, public TObject {
    Q_OBJECT
public:
    TForm();

    void SetCaption(const std::string &caption);
    const std::string &Caption() const { return caption_; }
    void SetName(const QString &name) { setObjectName(name); }

    void SetClientSize(int width, int height);
    void SetBorderStyle(TFormBorderStyle style);
    // Title-bar boxes: the layouts use either none at all or, on a tool
    // window, the close box alone.
    void SetBorderIcons(bool closeBox);
    void SetColor(const TColor &color);
    const TColor &Color() const { return color_; }
    void SetFont(const TFont &font);
    const TFont &Font() const { return font_; }
    void SetPosition(TPosition position) { position_ = position; }

    void Show();
    void Hide() { hide(); }
    void Close() { close(); }
    bool Visible() const { return isVisible(); }
    // Minimises the form, which shows no minimise box (TApplication::Minimize
    // takes every form along).
    void Minimize();

    // Shows the form application-modal and returns once it is closed or
    // hidden (cancel).
    int ShowModal();
    bool isModalShowing() const { return modalLoop_ != nullptr; }

    TMouseMoveEvent OnMouseMove;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applyColor();
    void applyWindowFlags();
    void tellWindowManager();
    void followWindowState();
    std::optional<QRect> showingArea() const;
    void placeForShowing();

    std::string caption_;
    TColor color_ = clr::BtnFace;
    TFont font_;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSingle;
    bool closeBox_ = false;
    TPosition position_ = TPosition::poDesigned;
    QEventLoop *modalLoop_ = nullptr;
    bool minimizedAsAsked_ = false;
};

} // namespace vcl
