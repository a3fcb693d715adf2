#include "toolkit/application.h"

#include "toolkit/form.h"
#include "toolkit/graphics.h"
#include "toolkit/rtl/exceptions.h"
#include "toolkit/toolkit_setup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>

namespace vcl {

TApplication *Application = nullptr;

TApplication::TApplication(int &argc, char **argv)
{
    if (!QApplication::instance())
        ownApp_ = std::make_unique<QApplication>(argc, argv);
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

} // namespace

void TApplication::Initialize()
{
    setUpToolkit();
    installQtRussian();
    // The main form's close ends the program, not the last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TApplication::SetTitle(const std::string &title)
{
    title_ = title;
}

void TApplication::SetIcon(const QIcon &icon)
{
    QApplication::setWindowIcon(icon);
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
    if (mainForm_)
        mainForm_->showMinimized();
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
    box.exec();
    if (active && active->isVisible())
        active->activateWindow();
}

} // namespace vcl
