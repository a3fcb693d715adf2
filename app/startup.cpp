#include "app/startup.h"

#include "app/identity.h"
#include "assets/assets.h"
#include "rtl/text.h"
#include "toolkit/application.h"
#include "toolkit/boundary.h"
#include "toolkit/picture.h"
#include "ui/layout.h"
#include "ui/main.h"
#include "ui/map.h"
#include "ui/pics.h"

#include <QIcon>
#include <QPixmap>

namespace {

QIcon programIcon()
{
    // QPixmap needs the application object to exist, so this cannot become a static initialiser.
    return QIcon(QPixmap::fromImage(ui::assetGraphic(assets::Asset::AppIcon)->unscaled(false)));
}

} // namespace

void createBrochureWindows()
{
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form2);
    vcl::Application->CreateForm(Form3);
}

void startBrochure(vcl::TApplication &application, const std::function<void()> &createWindows)
{
    application.Initialize();
    application.SetTitle(vcl::utf8ToCp1251(app::kTitleUtf8));
    application.SetIcon(programIcon());
    application.SetDesktopEntry(QString::fromUtf8(app::kAppId));
    createWindows();
}

int runStartUp(vcl::TApplication &application, const std::function<void()> &createWindows)
{
    // The same boundary as every event handler: any failure, ours or not,
    // ends in the error box.
    vcl::guarded([&] {
        startBrochure(application, createWindows);
        application.Run();
    });
    return 0;
}
