#pragma once

// The three windows started as the program starts them (app/startup.h),
// once for all window tests, and a working folder holding the demo data set in which single
// files can be replaced or removed.

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vcl {
class TSpeedButton;
class TControl;
} // namespace vcl

namespace brochure {

// Starts the brochure on the application object and shows Form1 (once).
void createWindows();

// The demo data set, linked into a fresh folder that is the working
// directory while this lives.
class DemoFolder {
public:
    DemoFolder();
    ~DemoFolder();
    DemoFolder(const DemoFolder &) = delete;
    DemoFolder &operator=(const DemoFolder &) = delete;

    void replace(const std::string &name, const std::vector<std::uint8_t> &bytes) const;
    void replace(const std::string &name, const std::string &text) const;
    void remove(const std::string &name) const;
    std::vector<std::uint8_t> read(const std::string &name) const;

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Runs `whileUp` once `window` is shown modally by `open`, then `closeIt`
// (unless `whileUp` closed it). Returns whether the window appeared.
bool whileModal(QWidget *window, const std::function<void()> &open, const std::function<void()> &whileUp,
    const std::function<void()> &closeIt);

// Runs `whileUp` once the town window is shown modally by `open`, then
// closes it with "ЗАКРЫТЬ" (unless `whileUp` closed it). Returns whether
// the window appeared at all.
bool withTownWindow(const std::function<void()> &open, const std::function<void()> &whileUp);

// A real left click on a control's centre.
void click(vcl::TControl *control, Qt::MouseButton button = Qt::LeftButton);

} // namespace brochure
