#include "app/platform.h"

#include <QByteArray>
#include <QtGlobal>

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
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        break;
    case Platform::Offscreen:
        qputenv("QT_QPA_PLATFORM", "offscreen");
        break;
    }
}
