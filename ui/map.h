#pragma once

#include "toolkit/form.h"

namespace vcl {
class TImage;
class TSpeedButton;
} // namespace vcl

// The map window: the region's route map and "OK".
class TForm3 : public vcl::TForm {
    Q_OBJECT
public:
    TForm3();

    vcl::TImage *Image2;
    vcl::TImage *Image1;
    vcl::TSpeedButton *SpeedButton1;

    void SpeedButton1Click(vcl::TObject *Sender);
};

extern TForm3 *Form3;
