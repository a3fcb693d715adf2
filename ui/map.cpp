#include "ui/map.h"

#include "assets/assets.h"
#include "toolkit/image.h"
#include "toolkit/speed_button.h"
#include "ui/layout.h"

using namespace vcl;
using ui::cp1251;
using ui::face;
using ui::place;

TForm3 *Form3 = nullptr;

TForm3::TForm3()
{
    SetName(QStringLiteral("Form3"));
    SetClientSize(424, 430);
    SetBorderStyle(TFormBorderStyle::bsToolWindow);
    SetBorderIcons(true);
    SetCaption(cp1251("Карта"));
    SetPosition(TPosition::poMainFormCenter);
    SetColor(clr::Teal);
    SetFont(face("MS Sans Serif", 11));

    Image2 = place<TImage>(this, "Image2", 1, 2, 424, 430);
    ui::showAsset(Image2, assets::Asset::GradientBackground);
    Image2->SetStretch(true);

    Image1 = place<TImage>(this, "Image1", 6, 7, 411, 419);
    ui::showAsset(Image1, assets::Asset::RegionMap);

    SpeedButton1 = place<TSpeedButton>(this, "SpeedButton1", 314, 9, 98, 33);
    SpeedButton1->SetFlat(true);
    SpeedButton1->SetCaption("OK");
    SpeedButton1->SetFont(face("Tahoma", 19, TFontStyle::Bold, clr::Green));
    SpeedButton1->OnClick = [this](TObject *Sender) { SpeedButton1Click(Sender); };
}

void TForm3::SpeedButton1Click(TObject *)
{
    Close();
}
