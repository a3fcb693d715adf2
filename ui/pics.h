#pragma once

#include "toolkit/form.h"

#include <memory>

namespace vcl {
class TImage;
class TLabel;
class TPanel;
class TSpeedButton;
class TRichEdit;
class TListBox;
class TAction;
class TActionList;
} // namespace vcl

namespace catalogue {
class SlideshowTarget;
}

// The town window: arms, names, description and the photo slideshow of one
// town. The slideshow state lives in its controls: k in Image1's Tag, N in
// Image2's Tag, F in the window's own Tag, the commands' availability in
// the buttons' Enabled.
class TForm2 : public vcl::TForm {
    Q_OBJECT
public:
    TForm2();
    ~TForm2() override;

    vcl::TImage *Image3;
    vcl::TPanel *Panel1;
    vcl::TPanel *Panel4;
    vcl::TLabel *Label2;
    vcl::TPanel *Panel6;
    vcl::TImage *Image1;
    vcl::TPanel *Panel7;
    vcl::TSpeedButton *BitBtn1;
    vcl::TSpeedButton *BitBtn2;
    vcl::TLabel *Label5;
    vcl::TPanel *Panel2;
    vcl::TPanel *Panel3;
    vcl::TLabel *Label3;
    vcl::TLabel *Label4;
    vcl::TPanel *Panel5;
    vcl::TImage *Image2;
    vcl::TPanel *Panel8;
    vcl::TPanel *Panel9;
    vcl::TPanel *Panel10;
    vcl::TLabel *Label1;
    vcl::TPanel *Panel11;
    vcl::TRichEdit *RichEdit1;
    vcl::TListBox *ListBox14;
    vcl::TPanel *Panel12;
    vcl::TPanel *Panel13;
    vcl::TSpeedButton *SpeedButton1;
    vcl::TPanel *Panel14;
    vcl::TSpeedButton *SpeedButton2;
    vcl::TActionList *ActionList1;
    vcl::TAction *Action1;
    vcl::TAction *Action2;

    // Fills the window for town `tag` and shows it modally; returns once it
    // is closed. A failing step stops the fill and the window stays hidden.
    void open(int tag);
    // The fill without showing.
    void fill(int tag);

    // The slideshow's steps as they write to this window's controls.
    catalogue::SlideshowTarget &slideshow() { return *page_; }

    void Action1Execute(vcl::TObject *Sender);
    void Action2Execute(vcl::TObject *Sender);
    void SpeedButton1Click(vcl::TObject *Sender);
    void SpeedButton2Click(vcl::TObject *Sender);

private:
    std::unique_ptr<catalogue::SlideshowTarget> page_;
};

extern TForm2 *Form2;
