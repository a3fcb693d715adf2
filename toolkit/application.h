#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QIcon;

namespace vcl {

class Exception;
class TForm;

// The application object: one per process. Holds the title (the caption
// of every error box), owns the forms in creation order (the first is the
// main form), runs the event loop and shows the standard error box.
class TApplication {
public:
    // Creates the QApplication, or adopts the one that exists already.
    TApplication(int &argc, char **argv);
    TApplication();
    ~TApplication();
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    void Initialize();

    void SetTitle(const std::string &title);
    const std::string &Title() const { return title_; }

    // The program icon of every window and the taskbar button.
    void SetIcon(const QIcon &icon);

    // The desktop entry by which a taskbar finds the program's name and
    // icon: the app id on Wayland, the window class on X11. Call before the
    // first window is made.
    void SetDesktopEntry(const QString &id);

    // Creates a form owned by the application; the first becomes the main
    // form.
    template <class Form> void CreateForm(Form *&reference)
    {
        auto form = std::make_unique<Form>();
        reference = form.get();
        adoptForm(std::move(form));
    }

    TForm *MainForm() const { return mainForm_; }

    // Shows the main form and processes events until Terminate().
    void Run();
    void Terminate();

    // Minimises the whole application: every window it shows goes, to come
    // back together, the modal one in front, when any of them is restored.
    void Minimize();
    void Restore();

    // The standard error box: title as caption, stop icon, OK only; the
    // window that was active is active again afterwards. With OnException
    // set, the failure goes there instead and no box opens.
    void ShowException(const Exception &failure);

    // Takes every reported failure in place of the error box; the brochure
    // leaves it unset, orvento-check records the failures with it.
    std::function<void(const Exception &failure)> OnException;

    // Text of the error box last shown, for the record (tests read it).
    const QString &lastErrorText() const { return lastErrorText_; }
    int errorBoxesShown() const { return errorBoxesShown_; }

private:
    void adoptForm(std::unique_ptr<TForm> form);

    std::unique_ptr<QApplication> ownApp_;
    std::string title_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm *mainForm_ = nullptr;
    QString lastErrorText_;
    int errorBoxesShown_ = 0;
};

// The one application object, as every window reaches it.
extern TApplication *Application;

} // namespace vcl
