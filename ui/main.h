#pragma once

#include "toolkit/form.h"

#include <array>

namespace vcl {
class TImage;
class TLabel;
class TPanel;
class TSpeedButton;
class TListBox;
} // namespace vcl

// The main window: the title page with the ring of towns. Pointing at a
// marker names its town; pressing it opens the town's page.
class TForm1 : public vcl::TForm {
    Q_OBJECT
public:
    TForm1();

    vcl::TImage *Image4;
    vcl::TImage *Image1;
    vcl::TLabel *Label1;
    vcl::TLabel *Label4;
    vcl::TLabel *Label2;
    vcl::TLabel *Label3;
    vcl::TLabel *Label6;
    vcl::TLabel *Label7;
    vcl::TLabel *Label8;
    vcl::TImage *Image3;
    vcl::TImage *Image2;
    // Image5 .. Image17, in creation order.
    std::array<vcl::TImage *, 13> markers {};
    vcl::TPanel *Panel1;
    vcl::TLabel *Label5;
    vcl::TPanel *Panel2;
    vcl::TPanel *Panel3;
    vcl::TSpeedButton *BitBtn2;
    vcl::TSpeedButton *BitBtn1;
    vcl::TSpeedButton *BitBtn3;
    vcl::TListBox *ListBox1;

    void FormMouseMove(vcl::TObject *Sender);
    void Image4MouseMove(vcl::TObject *Sender);
    void Label6MouseMove(vcl::TObject *Sender);
    void Image2MouseMove(vcl::TObject *Sender);
    void Image5MouseMove(vcl::TObject *Sender);
    void Image5MouseDown(vcl::TObject *Sender, vcl::TMouseButton Button);
    void BitBtn2Click(vcl::TObject *Sender);
    void BitBtn1Click(vcl::TObject *Sender);
    void BitBtn3Click(vcl::TObject *Sender);

    // The marker control of town `tag` (1..13).
    vcl::TImage *marker(int tag) const;
};

extern TForm1 *Form1;
