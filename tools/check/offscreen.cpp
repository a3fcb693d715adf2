#include "tools/check/offscreen.h"

#include "app/startup.h"
#include "toolkit/application.h"
#include "tools/check/console.h"

#include <QtGlobal>

namespace datacheck {

std::unique_ptr<vcl::TApplication> openBrochureOffscreen(int &argc, char **argv)
{
    usePlatform(Platform::Offscreen);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            console::write(stderr, "orvento-check: " + message.toStdString() + "\n");
    });
    auto application = std::make_unique<vcl::TApplication>(argc, argv);
    startBrochure(*application);
    return application;
}

} // namespace datacheck
