#include "toolkit/application.h"

#include "rtl/exceptions.h"
#include "toolkit/form.h"
#include "toolkit/graphics.h"
#include "toolkit/toolkit_setup.h"
#include "toolkit/x11_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTranslator>
#include <algorithm>
#include <cstdio>

namespace vcl {

TApplication *Application = nullptr;

TApplication::TApplication(int &argc, char **argv)
{
    if (!QApplication::instance()) {
        startFontConfiguration();
        ownApp_ = std::make_unique<QApplication>(argc, argv);
    }
    Application = this;
}

TApplication::TApplication()
{
    Application = this;
}

TApplication::~TApplication()
{
    // Forms go before the QApplication they live in.
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        it->reset();
    forms_.clear();
    if (Application == this)
        Application = nullptr;
}

namespace {

// The interface is Russian whatever the user's locale, so Qt's own texts
// (the error box's button) are too, where Qt's translations are installed.
void installQtRussian()
{
    const QString name = QStringLiteral("orvento-qtbase-ru");
    if (qApp->findChild<QTranslator *>(name))
        return;
    auto *translator = new QTranslator(qApp);
    translator->setObjectName(name);
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

// The message box sizes itself to its text; a short text leaves the title
// bar too narrow for the caption, which the window manager then cuts. The
// box is made as wide as the caption needs: set in a bold face as tall as
// the title bar allows, beside an icon and three boxes.
void widenForCaption(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const QMargins frame = x11::frameExtents(&box).value_or(QMargins());
    int titleHeight = frame.top() - frame.left(); // the top edge holds a border too
    if (titleHeight <= 0)
        titleHeight = QFontMetrics(box.font()).height() * 3 / 2;
    QFont font = box.font();
    font.setBold(true);
    font.setPixelSize(std::max(1, titleHeight * 4 / 5));
    const int needed = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + 5 * titleHeight - frame.left()
        - frame.right() - grid->contentsMargins().left() - grid->contentsMargins().right();
    // Row and column spans of -1 reach the grid's far edges.
    grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1, -1);
}

// Centres a message box's frame on its owner's (the desktop's free area
// without one). The box sizes itself in its show event, after Qt has
// centred it by its old size and without its frame: the event is handed
// on first, and the box placed once its size is final, before it is mapped.
class CentreWhenShown : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QWidget *>(watched);
        if (!box || event->type() != QEvent::Show)
            return false;
        box->removeEventFilter(this);
        QCoreApplication::sendEvent(box, event);
        centre(box);
        return true;
    }

private:
    static void centre(QWidget *box)
    {
        QRect area;
        if (QWidget *owner = box->parentWidget(); owner && owner->isVisible())
            area = x11::frameGeometry(owner->window());
        else if (QScreen *screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        else
            return;
        QPointer<QWidget> guard(box);
        x11::centreFrame(box, area, [guard, area] {
            if (guard && guard->isVisible())
                x11::centreFrame(guard, area, {});
        });
    }
};

} // namespace

void TApplication::Initialize()
{
    setUpToolkit();
    installQtRussian();
    // The main form's close ends the program, not the last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's Wayland platform draws title bars of its own, with every box,
    // and the compositor places the windows; said once, so that whoever
    // started the program knows why.
    static bool told = false;
    if (!told && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        told = true;
        std::fputs("orvento: running on Wayland without XWayland: the windows' title bars, boxes and places "
                   "are the compositor's, not the brochure's\n",
            stderr);
    }
}

void TApplication::SetTitle(const std::string &title)
{
    title_ = title;
}

void TApplication::SetIcon(const QIcon &icon)
{
    QApplication::setWindowIcon(icon);
}

void TApplication::SetDesktopEntry(const QString &id)
{
    QGuiApplication::setDesktopFileName(id);
    // On X11 the class of every window (WM_CLASS) is the application's name.
    QCoreApplication::setApplicationName(id);
}

void TApplication::adoptForm(std::unique_ptr<TForm> form)
{
    if (!mainForm_)
        mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

void TApplication::Run()
{
    if (!mainForm_)
        return;
    mainForm_->Show();
    QApplication::exec();
}

void TApplication::Terminate()
{
    QCoreApplication::quit();
}

void TApplication::Minimize()
{
    for (const auto &form : forms_)
        if (form->isVisible() && !form->isMinimized())
            form->Minimize();
}

void TApplication::Restore()
{
    for (const auto &form : forms_)
        if (form->isVisible() && form->isMinimized())
            form->showNormal();
    if (QWidget *front = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : mainForm_) {
        front->raise();
        front->activateWindow();
    }
}

void TApplication::ShowException(const Exception &failure)
{
    QString text = toQt(errorBoxText(failure.Message()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lastErrorText_ = text;
    ++errorBoxesShown_;
    if (OnException) {
        OnException(failure);
        return;
    }

    QPointer<QWidget> active = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, toQt(title_), text, QMessageBox::Ok, active);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    x11::setNames(&box, box.windowTitle(), box.windowTitle());
    x11::setFixedFrame(&box);
    widenForCaption(box);
    CentreWhenShown centring;
    box.installEventFilter(&centring);
    box.exec();
    if (active && active->isVisible())
        active->activateWindow();
}

} // namespace vcl
