#include "app/startup.h"

#include "assets/assets.h"
#include "toolkit/application.h"
#include "toolkit/boundary.h"
#include "toolkit/picture.h"
#include "rtl/text.h"
#include "ui/layout.h"
#include "ui/main.h"
#include "ui/map.h"
#include "ui/pics.h"

#include <QIcon>
#include <QPixmap>

namespace {

QIcon programIcon()
{
    return QIcon(QPixmap::fromImage(ui::assetGraphic(assets::Asset::AppIcon)->unscaled(false)));
}

} // namespace

int runStartUp(vcl::TApplication &application, const std::function<void()> &createWindows)
{
    // The same boundary as every event handler: any failure, ours or not,
    // ends in the error box.
    vcl::guarded([&] {
        application.Initialize();
        application.SetTitle(vcl::utf8ToCp1251("Турагентсво \"ОРВЕНТО\""));
        application.SetIcon(programIcon());
        application.SetDesktopEntry(QStringLiteral("ru.orvento.brochure")); // packaging's ORVENTO_APP_ID
        createWindows();
        application.Run();
    });
    return 0;
}

void createBrochureWindows()
{
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form2);
    vcl::Application->CreateForm(Form3);
}
