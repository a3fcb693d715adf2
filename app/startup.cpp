#include "startup.h"

#include "application.h"
#include "assets/assets.h"
#include "layout.h"
#include "main.h"
#include "map.h"
#include "picture.h"
#include "pics.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"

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
    try {
        application.Initialize();
        application.SetTitle(vcl::utf8ToCp1251("Турагентсво \"ОРВЕНТО\""));
        application.SetIcon(programIcon());
        createWindows();
        application.Run();
    } catch (const vcl::Exception &failure) {
        application.ShowException(failure);
    }
    return 0;
}

void createBrochureWindows()
{
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form2);
    vcl::Application->CreateForm(Form3);
}
