#include "toolkit/toolkit_setup.h"

#include "toolkit/accessibility.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifndef _WIN32
#include <dlfcn.h>
#include <iterator>
#include <thread>
#endif

namespace vcl {

namespace {

#ifndef _WIN32
// fonts-wine installs its metric twins of the classic fonts outside
// fontconfig's paths; we register them ourselves, with the families they
// hold. A missing file only means fontconfig's substitute is used. Windows
// has the fonts the layouts name installed, so there is nothing to
// register; a wine prefix has them once fonts-wine's files are added to it
// (README.md).
struct FontFile {
    const char *path;
    const char *family;
};
const FontFile kFontFiles[] = {
    { "/usr/share/wine/fonts/tahoma.ttf", "Tahoma" },
    { "/usr/share/wine/fonts/tahomabd.ttf", "Tahoma" },
    { "/usr/share/wine/fonts/ms_sans_serif.ttf", "MS Sans Serif" },
};

// fontconfig's initialisation and the font files handed to it, run beside
// the application object's construction. Ended when the program ends, if
// nothing waited for it.
struct FontConfiguration {
    std::thread thread;
    bool added[std::size(kFontFiles)] = {}; // by the thread, read once it ended
    ~FontConfiguration() { finish(); }
    void finish()
    {
        if (thread.joinable())
            thread.join();
    }
};

FontConfiguration &fontConfiguration()
{
    static FontConfiguration configuration;
    return configuration;
}
#endif

void registerFonts()
{
#ifndef _WIN32
    // Qt's list of every installed font is built from fontconfig's when a
    // font is first added or resolved, here, and holds the files added to
    // fontconfig on its thread. Where they did not get there (no thread, or
    // Qt's list made before it ended), they are added to Qt's list itself,
    // in the order the windows then use them.
    FontConfiguration &configuration = fontConfiguration();
    configuration.finish();
    for (std::size_t i = 0; i < std::size(kFontFiles); ++i) {
        if (!configuration.added[i] || !QFontDatabase::hasFamily(QString::fromLatin1(kFontFiles[i].family)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFiles[i].path));
    }
#endif
}

#ifdef __GLIBC__
// glibc's allocator raises its mmap and trim thresholds to the largest
// mapped block freed so far: after a photo's decode buffers of several
// megabytes the next ones come from the heap, where the next photo finds
// them again, and stay there when freed. Kept while a window is up, they
// are given back when it closes: the memory a town's photos took comes
// back when the town window does. A few megabytes free are what the next
// town's first photo takes again, and are kept.
class GiveBackOnClose : public QObject {
    static std::size_t freeInHeap()
    {
#if __GLIBC_PREREQ(2, 33)
        return mallinfo2().fordblks;
#else
        return std::size_t(mallinfo().fordblks);
#endif
    }

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()
            && freeInHeap() > 4 * 1024 * 1024)
            malloc_trim(0);
        return QObject::eventFilter(watched, event);
    }
};
#endif

QPalette classicPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Button, QColor(192, 192, 192));
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(223, 223, 223));
    p.setColor(QPalette::Mid, QColor(160, 160, 160));
    p.setColor(QPalette::Dark, QColor(128, 128, 128));
    p.setColor(QPalette::Shadow, QColor(64, 64, 64));
    p.setColor(QPalette::Highlight, QColor(0, 0, 128));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    return p;
}

} // namespace

void startFontConfiguration()
{
#ifndef _WIN32
    // Once in the program's life, as the fonts are registered once.
    static bool started = false;
    if (started)
        return;
    started = true;
    // Qt's font database on Linux is fontconfig's, which Qt's GUI library
    // links: it is loaded already, and its absence means Qt does without.
    void *library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return;
    using Init = int (*)();
    using AddFile = int (*)(void *config, const unsigned char *file);
    const auto init = reinterpret_cast<Init>(dlsym(library, "FcInit"));
    const auto addFile = reinterpret_cast<AddFile>(dlsym(library, "FcConfigAppFontAddFile"));
    if (init) {
        FontConfiguration &configuration = fontConfiguration();
        configuration.thread = std::thread([init, addFile, &configuration] {
            init();
            if (!addFile)
                return;
            for (std::size_t i = 0; i < std::size(kFontFiles); ++i)
                configuration.added[i] = addFile(nullptr, reinterpret_cast<const unsigned char *>(kFontFiles[i].path));
        });
    }
    dlclose(library);
#endif
}

void setUpToolkit()
{
    static bool done = false;
    if (done)
        return;
    done = true;
#ifdef __GLIBC__
    qApp->installEventFilter(new GiveBackOnClose(qApp));
#endif
    registerFonts();
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    QApplication::setPalette(classicPalette());
    installAccessibility();
}

} // namespace vcl
