#include "app/platform.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

// Qt's offscreen platform finds fonts through FreeType in one folder only,
// which on Windows holds none: it is pointed at the system's fonts, unless
// the user names a folder.
void useSystemFontsOffscreen()
{
#ifdef _WIN32
    if (!qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        return;
    wchar_t windows[MAX_PATH];
    const UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const QString fonts = QString::fromWCharArray(windows, static_cast<int>(length)) + QStringLiteral("\\Fonts");
    qputenv("QT_QPA_FONTDIR", fonts.toLocal8Bit());
#endif
}

} // namespace

void usePlatform(Platform platform)
{
    switch (platform) {
    case Platform::Desktop:
#ifndef _WIN32
        // The windows are placed as they were drawn only on X11: under
        // Wayland the brochure takes XWayland where there is one, Wayland
        // itself otherwise. A platform the user names still decides.
        // Windows has its one platform.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "xcb;wayland");
#endif
        break;
    case Platform::OffscreenUnlessNamed:
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            useSystemFontsOffscreen();
        }
        break;
    case Platform::Offscreen:
        qputenv("QT_QPA_PLATFORM", "offscreen");
        useSystemFontsOffscreen();
        break;
    }
}
