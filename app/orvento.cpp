#include "app/startup.h"
#include "toolkit/application.h"

#include <QtGlobal>

int main(int argc, char **argv)
{
#ifndef _WIN32
    // The windows are placed as they were drawn only on X11: under Wayland
    // the brochure takes XWayland where there is one, Wayland itself
    // otherwise. A platform the user names still decides. Windows has its
    // one platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
#endif
    vcl::TApplication application(argc, argv);
    return runStartUp(application, createBrochureWindows);
}
