#include "tests/ui/brochure_fixture.h"

#include "app/startup.h"
#include "tests/support/test_util.h"
#include "toolkit/application.h"
#include "toolkit/speed_button.h"
#include "tools/imagewrite/image_writer.h"
#include "ui/main.h"
#include "ui/pics.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace brochure {

namespace {
const QString kDemoData = QStringLiteral(ORVENTO_BUILD_DIR "/demo-data");
}

void createWindows()
{
    if (Form1)
        return;
    startBrochure(*vcl::Application);
    Form1->Show();
    if (!QTest::qWaitForWindowExposed(Form1))
        ADD_FAILURE() << "the main window was never shown";
}

DemoFolder::DemoFolder()
    : previous_(QDir::currentPath())
{
    const QDir demo(kDemoData);
    const QStringList files = demo.entryList(QDir::Files);
    // A constructor can't use ASSERT, which returns from the function, so a wrong count is
    // reported and the test goes on.
    EXPECT_EQ(files.size(), 86) << "the demo data set is missing; build the demo-data target";
    for (const QString &file : files)
        QFile::link(demo.filePath(file), dir_.filePath(file));
    QDir::setCurrent(dir_.path());
}

DemoFolder::~DemoFolder()
{
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time dir_ deletes it.
    QDir::setCurrent(previous_);
}

void DemoFolder::replace(const std::string &name, const std::vector<std::uint8_t> &bytes) const
{
    // The entry is a link to the shared demo file. Writing without removing it first would go
    // through the link and change the data for every other test.
    remove(name);
    imagewrite::writeFile(dir_.filePath(QString::fromStdString(name)).toStdString(), bytes);
}

void DemoFolder::replace(const std::string &name, const std::string &text) const
{
    replace(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void DemoFolder::remove(const std::string &name) const
{
    QFile::remove(dir_.filePath(QString::fromStdString(name)));
}

std::vector<std::uint8_t> DemoFolder::read(const std::string &name) const
{
    QFile file(dir_.filePath(QString::fromStdString(name)));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    return { bytes.begin(), bytes.end() };
}

namespace {

struct ModalProbe {
    QWidget *window = nullptr;
    bool finished = false;
    bool appeared = false;
    std::function<void()> whileUp;
    std::function<void()> closeIt;
};

// Looks for the window every few milliseconds until it is up and modal
// (then runs the test's part) or the opening has returned without it.
void pollForModal(const std::shared_ptr<ModalProbe> &probe)
{
    // Set once the opening has returned, for example after an error box; without this check the
    // poll would re-arm itself for ever.
    if (probe->finished)
        return;
    // Being visible is not enough: while another modal window, such as a message box, is in front,
    // the poll keeps waiting.
    if (!probe->window->isVisible() || QApplication::activeModalWidget() != probe->window) {
        QTimer::singleShot(5, [probe] { pollForModal(probe); });
        return;
    }
    probe->appeared = true;
    probe->whileUp();
    if (probe->window->isVisible())
        probe->closeIt();
}

} // namespace

bool whileModal(QWidget *window, const std::function<void()> &open, const std::function<void()> &whileUp,
    const std::function<void()> &closeIt)
{
    // Shared with the queued timer calls, which can still fire after this function has returned.
    auto probe = std::make_shared<ModalProbe>();
    probe->window = window;
    probe->whileUp = whileUp;
    probe->closeIt = closeIt;
    // Must be queued before open(), which doesn't return until the modal window is closed.
    QTimer::singleShot(0, [probe] { pollForModal(probe); });
    open();
    probe->finished = true;
    return probe->appeared;
}

bool withTownWindow(const std::function<void()> &open, const std::function<void()> &whileUp)
{
    return whileModal(Form2, open, whileUp, [] { click(Form2->SpeedButton1); });
}

void click(vcl::TControl *control, Qt::MouseButton button)
{
    const QPoint centre = control->rect().center();
    QTest::mouseMove(control, centre);
    QTest::mouseClick(control, button, Qt::NoModifier, centre);
}

} // namespace brochure
