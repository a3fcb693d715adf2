#include "ui/main.h"

#include "assets/assets.h"
#include "catalogue/catalogue.h"
#include "toolkit/application.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/list_box.h"
#include "toolkit/panel.h"
#include "toolkit/speed_button.h"
#include "ui/layout.h"
#include "ui/map.h"
#include "ui/pics.h"

using namespace vcl;
using ui::cp1251;
using ui::face;
using ui::place;

// The constructor does not set this, so the code that creates the form must store it here;
// TForm2::fill dereferences it to reach the town list.
TForm1 *Form1 = nullptr;

namespace {

// One row per town marker. Rows run in tag order, not in name order: Image16 has tag 10 and
// Image14 has tag 12. The row index is also the index into TForm1::Markers, so a new row needs a
// larger array there.
struct MarkerPlace {
    const char *name;
    int left;
    int top;
    int tag;
};

// Counter-clockwise round the ring from its lower left.
// clang-format off
constexpr MarkerPlace kMarkers[] = {
    {"Image5", 76, 149, 1},  {"Image6", 118, 161, 2},  {"Image7", 166, 165, 3},  {"Image8", 216, 165, 4},
    {"Image9", 273, 160, 5}, {"Image10", 325, 148, 6}, {"Image11", 367, 128, 7}, {"Image12", 359, 85, 8},
    {"Image13", 306, 65, 9}, {"Image16", 254, 57, 10}, {"Image15", 195, 56, 11}, {"Image14", 135, 58, 12},
    {"Image17", 77, 71, 13},
};
// clang-format on

const char *const kParagraph1 = "         Орвенто России - цепочка городов, значение которых велико: это гордость "
                                "всей Российской Федерации, это её клад. Именно поэтому наше турагенство "
                                "предлагает Вам экскурсии по некоторым городам";
// Ends in the middle of a word that kParagraph3 finishes, so the two texts have to be changed
// together.
const char *const kParagraph2 = " Орвенто. Это Ярославль, Кострома, Александров, Суздаль, Калязин, "
                                "Переславль-Залесский, Гусь-Хрустальный, Рыбинск, Учлич, Сергиев Посад, Юрьев "
                                "Польской и  Ростов Великий. В этих городах очень много достопримеча- ";
const char *const kParagraph3 = "тельностей, поэтому ваша поездка будет интересной и незабываемой. Города вы "
                                "можете выбрать сами, на ваших условиях будет сорганизована вся поездка.  ";
// The agency's number, then enough spaces to push the credit onto the
// second line.
const char *const kContacts = "По всем вопросам обращайтесь по телефону: (495) 000-00-00"
                              "                                "
                              "Работу выполнил коллектив разработчиков брошюры";

TLabel *paragraph(TForm1 *form, const char *name, int l, int t, int w, int h, const char *text)
{
    auto *label = place<TLabel>(form, name, l, t, w, h);
    label->SetCaption(cp1251(text));
    label->SetFont(face("Tahoma", 11));
    label->SetWordWrap(true);
    label->SetTransparent(true);
    return label;
}

} // namespace

TForm1::TForm1()
{
    SetName(QStringLiteral("Form1"));
    SetClientSize(421, 471);
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons(false);
    SetPosition(TPosition::poScreenCenter);
    SetColor(clr::Teal);
    SetCaption(cp1251("Турагенство \"ОРВЕНТО\" представляет"));
    SetFont(face("MS Sans Serif", 11));
    OnMouseMove = [this](TObject *Sender) { FormMouseMove(Sender); };

    Image4 = place<TImage>(this, "Image4", 1, 2, 421, 471);
    ui::showAsset(Image4, assets::Asset::GradientBackground);
    Image4->SetStretch(true);
    Image4->OnMouseMove = [this](TObject *Sender) { Image4MouseMove(Sender); };

    Image1 = place<TImage>(this, "Image1", 31, 60, 364, 121);
    ui::showAsset(Image1, assets::Asset::RingEllipse);
    Image1->SetTransparent(true);
    Image1->OnMouseMove = [this](TObject *Sender) { Label6MouseMove(Sender); };

    Label1 = place<TLabel>(this, "Label1", 4, 11, 0, 0);
    Label1->SetAutoSize(true);
    Label1->SetTransparent(true);
    Label1->SetFont(face("Tahoma", 19, TFontStyle::Bold, clr::Lime));
    Label1->SetCaption(cp1251("Поездки по \"ОРВЕНТО\" России"));

    Label4 = place<TLabel>(this, "Label4", 69, 110, 70, 19);
    Label4->SetTransparent(true);
    Label4->SetFont(face("Tahoma", 15, TFontStyle::Bold, clr::Red));
    Label4->SetCaption(cp1251("МОСКВА"));

    Label2 = paragraph(this, "Label2", 4, 244, 408, 55, kParagraph1);
    Label3 = paragraph(this, "Label3", 5, 283, 408, 43, kParagraph2);
    Label6 = paragraph(this, "Label6", 4, 323, 408, 43, kParagraph3);

    Label7 = place<TLabel>(this, "Label7", 29, 362, 197, 17);
    Label7->SetTransparent(true);
    Label7->SetFont(face("Tahoma", 11, TFontStyle::Regular, clr::Purple));
    Label7->SetCaption(cp1251("Начальная точка экскурсий - Москва."));

    Label8 = place<TLabel>(this, "Label8", 48, 440, 338, 30);
    Label8->SetTransparent(true);
    Label8->SetWordWrap(true);
    Label8->SetFont(face("Tahoma", 11, TFontStyle::Regular, clr::Red));
    Label8->SetCaption(cp1251(kContacts));

    Image3 = place<TImage>(this, "Image3", 27, 97, 44, 41);
    ui::showAsset(Image3, assets::Asset::MoscowDiscLit);
    Image3->SetTransparent(true);

    Image2 = place<TImage>(this, "Image2", 26, 96, 45, 47);
    ui::showAsset(Image2, assets::Asset::MoscowDisc);
    Image2->SetTransparent(true);
    Image2->OnMouseMove = [this](TObject *Sender) { Image2MouseMove(Sender); };

    for (std::size_t i = 0; i < std::size(kMarkers); ++i) {
        const MarkerPlace &m = kMarkers[i];
        TImage *marker = place<TImage>(this, m.name, m.left, m.top, 20, 20);
        ui::showAsset(marker, assets::Asset::TownMarker);
        marker->SetTransparent(true);
        marker->setCursor(Qt::PointingHandCursor);
        marker->Tag = m.tag;
        marker->OnMouseMove = [this](TObject *Sender) { Image5MouseMove(Sender); };
        marker->OnMouseDown = [this](TObject *Sender, TMouseButton Button) { Image5MouseDown(Sender, Button); };
        markers[i] = marker;
    }

    Panel1 = place<TPanel>(this, "Panel1", 161, 102, 156, 31);
    Panel1->SetBevelInner(TBevelCut::bvRaised);
    Panel1->SetBevelOuter(TBevelCut::bvLowered);
    Panel1->SetColor(TColor(187, 253, 170));

    Label5 = place<TLabel>(Panel1, "Label5", 2, 2, 152, 27);
    Label5->SetFont(face("Courier New", 11, TFontStyle::Bold));
    Label5->SetAlignment(TAlignment::taCenter);
    Label5->SetLayout(TTextLayout::tlCenter);
    Label5->SetWordWrap(true);

    Panel2 = place<TPanel>(this, "Panel2", 28, 208, 364, 30);
    Panel2->SetBevelInner(TBevelCut::bvLowered);
    Panel2->SetColor(clr::Red);

    Panel3 = place<TPanel>(Panel2, "Panel3", 3, 3, 358, 24);
    Panel3->SetColor(clr::SkyBlue);

    const TFont buttonFont = face("Tahoma", 11, TFontStyle::Bold, TColor(148, 34, 176));
    BitBtn2 = place<TSpeedButton>(Panel3, "BitBtn2", 2, 2, 118, 20);
    BitBtn2->SetFlat(true);
    BitBtn2->SetFont(buttonFont);
    BitBtn2->SetCaption(cp1251("СВЕРНУТЬ"));
    BitBtn2->OnClick = [this](TObject *Sender) { BitBtn2Click(Sender); };

    BitBtn1 = place<TSpeedButton>(Panel3, "BitBtn1", 121, 2, 120, 20);
    BitBtn1->SetFlat(true);
    BitBtn1->SetFont(buttonFont);
    BitBtn1->SetCaption(cp1251("ПОКАЗАТЬ КАРТУ"));
    BitBtn1->OnClick = [this](TObject *Sender) { BitBtn1Click(Sender); };

    BitBtn3 = place<TSpeedButton>(Panel3, "BitBtn3", 242, 2, 115, 20);
    BitBtn3->SetFlat(true);
    BitBtn3->SetFont(buttonFont);
    BitBtn3->SetCaption(cp1251("ВЫХОД"));
    BitBtn3->OnClick = [this](TObject *Sender) { BitBtn3Click(Sender); };

    ListBox1 = place<TListBox>(this, "ListBox1", 409, 460, 77, 56);
    ListBox1->Items().Assign(catalogue::townCatalogueItems());
}

TImage *TForm1::marker(int tag) const
{
    for (std::size_t i = 0; i < std::size(kMarkers); ++i)
        if (kMarkers[i].tag == tag)
            return markers[i];
    return nullptr;
}

// Clears the town name and puts the plain disc back over the lit one, undoing what Image5MouseMove
// and Image2MouseMove did.
void TForm1::FormMouseMove(TObject *)
{
    Label5->SetCaption("");
    Image2->BringToFront();
}

void TForm1::Image4MouseMove(TObject *)
{
    Label5->SetCaption("");
    Image2->BringToFront();
}

void TForm1::Label6MouseMove(TObject *)
{
    Label5->SetCaption("");
    Image2->BringToFront();
}

// Raising Image3 puts it between the pointer and Image2, so the lit disc stays until the form's,
// the background's or the ring's handler raises Image2 again.
void TForm1::Image2MouseMove(TObject *)
{
    Image3->BringToFront();
}

void TForm1::Image5MouseMove(TObject *Sender)
{
    Label5->SetCaption(catalogue::townDisplayName(ListBox1->Items(), Sender->Tag));
}

// The button is ignored, so a press of any of them opens the page; the call returns after that
// window closes.
void TForm1::Image5MouseDown(TObject *Sender, TMouseButton)
{
    Form2->open(Sender->Tag);
}

void TForm1::BitBtn2Click(TObject *)
{
    Application->Minimize();
}

void TForm1::BitBtn1Click(TObject *)
{
    Form3->ShowModal();
}

void TForm1::BitBtn3Click(TObject *)
{
    Close();
}
