#include "ui/pics.h"

#include "assets/assets.h"
#include "catalogue/catalogue.h"
#include "catalogue/slideshow.h"
#include "rtl/exceptions.h"
#include "toolkit/action.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/list_box.h"
#include "toolkit/panel.h"
#include "toolkit/rich_edit.h"
#include "toolkit/speed_button.h"
#include "ui/layout.h"
#include "ui/main.h"
#include "ui/map.h"

using namespace vcl;
using ui::cp1251;
using ui::face;
using ui::place;

// The constructor does not set this; TForm1's marker handler calls open through it without a null
// check.
TForm2 *Form2 = nullptr;

namespace {

// The slideshow state as the town window keeps it: in its controls.
class TownPage : public catalogue::SlideshowTarget {
public:
    // Stores the reference and touches no control, because the form creates this object before its
    // controls exist.
    explicit TownPage(TForm2 &form)
        : form_(form)
    {
    }

    int current() const override { return form_.Image1->Tag; }
    void setCurrent(int k) override { form_.Image1->Tag = k; }
    // The count sits on the arms picture because the photo's own Tag already holds the current
    // position. Using either Tag for another purpose would disturb the slideshow.
    int count() const override { return form_.Image2->Tag; }
    void setCount(int n) override { form_.Image2->Tag = n; }
    int first() const override { return form_.Tag; }
    void setFirst(int f) override { form_.Tag = f; }
    void setPreviousOn(bool on) override { form_.BitBtn1->SetEnabled(on); }
    void setNextOn(bool on) override { form_.BitBtn2->SetEnabled(on); }
    void loadPhoto(const std::string &fileName) override { form_.Image1->Picture().LoadFromFile(fileName); }
    void setCaption(const std::string &caption) override { form_.Label2->SetCaption(caption); }
    void setCounterText(const std::string &text) override { form_.Label5->SetCaption(text); }

private:
    // Not owned: the form owns this object through page_, so the reference outlives its use here.
    TForm2 &form_;
};

// Frames are panels nested in panels, and a child's position counts from its parent's corner.
// Image1, for example, lands at 6 + 3 + 1 + 3 = 13 across and 152 + 3 + 2 + 3 = 160 down in the
// window, so moving Panel1 moves the whole photo frame.
TPanel *framePanel(QWidget *parent, const char *name, int l, int t, int w, int h, TBevelCut inner, TBevelCut outer,
    const TColor &color)
{
    auto *panel = place<TPanel>(parent, name, l, t, w, h);
    panel->SetBevelInner(inner);
    panel->SetBevelOuter(outer);
    panel->SetColor(color);
    return panel;
}

} // namespace

TForm2::TForm2()
    : page_(std::make_unique<TownPage>(*this))
{
    SetName(QStringLiteral("Form2"));
    SetClientSize(719, 464);
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons(false);
    SetCaption("");
    SetPosition(TPosition::poMainFormCenter);
    SetColor(clr::Teal);
    SetFont(face("MS Sans Serif", 11));

    const TColor lightYellow(255, 255, 128);
    const TColor orange(255, 128, 64);
    const TColor lightCyan(128, 255, 255);
    constexpr auto lowered = TBevelCut::bvLowered;
    constexpr auto raised = TBevelCut::bvRaised;
    constexpr auto none = TBevelCut::bvNone;

    Image3 = place<TImage>(this, "Image3", 1, 2, 719, 463);
    ui::showAsset(Image3, assets::Asset::GradientBackground);
    Image3->SetStretch(true);

    // The photo frame.
    Panel1 = framePanel(this, "Panel1", 6, 152, 301, 307, lowered, lowered, clr::Red);
    Panel4 = framePanel(Panel1, "Panel4", 3, 3, 295, 301, none, raised, clr::SkyBlue);

    Label2 = place<TLabel>(Panel4, "Label2", 5, 235, 286, 32);
    Label2->SetFont(face("Tahoma", 11));
    Label2->SetAlignment(TAlignment::taCenter);
    Label2->SetLayout(TTextLayout::tlCenter);
    Label2->SetWordWrap(true);

    Panel6 = framePanel(Panel4, "Panel6", 1, 2, 292, 231, lowered, raised, clr::Navy);

    Image1 = place<TImage>(Panel6, "Image1", 3, 3, 285, 225);
    Image1->SetStretch(true);

    Panel7 = framePanel(Panel4, "Panel7", 2, 269, 292, 30, lowered, raised, clr::Navy);

    BitBtn1 = place<TSpeedButton>(Panel7, "BitBtn1", 2, 2, 106, 25);
    BitBtn1->SetFlat(true);
    BitBtn1->SetFont(face("Tahoma", 11, TFontStyle::Bold, orange));

    BitBtn2 = place<TSpeedButton>(Panel7, "BitBtn2", 183, 2, 106, 25);
    BitBtn2->SetFlat(true);
    BitBtn2->SetFont(face("Tahoma", 11, TFontStyle::Bold, orange));

    Label5 = place<TLabel>(Panel7, "Label5", 108, 4, 75, 20);
    Label5->SetFont(face("Courier New", 11, TFontStyle::Bold, lightYellow));
    Label5->SetAlignment(TAlignment::taCenter);
    Label5->SetLayout(TTextLayout::tlCenter);
    Label5->SetTransparent(true);

    // The arms frame.
    Panel2 = framePanel(this, "Panel2", 6, 5, 301, 143, lowered, lowered, clr::Red);
    Panel3 = framePanel(Panel2, "Panel3", 3, 3, 295, 137, none, raised, clr::SkyBlue);

    Label3 = place<TLabel>(Panel3, "Label3", 182, 25, 53, 23);
    Label3->SetCaption(cp1251("ГЕРБ"));
    Label3->SetFont(face("Courier New", 21, TFontStyle::Bold));

    Label4 = place<TLabel>(Panel3, "Label4", 134, 62, 153, 58);
    Label4->SetFont(face("Courier New", 20));
    Label4->SetAlignment(TAlignment::taCenter);
    Label4->SetWordWrap(true);
    Label4->SetTransparent(true);

    Panel5 = framePanel(Panel3, "Panel5", 2, 2, 120, 132, lowered, raised, clr::Navy);

    Image2 = place<TImage>(Panel5, "Image2", 3, 3, 114, 125);
    Image2->SetStretch(true);

    // The text frame.
    Panel8 = framePanel(this, "Panel8", 311, 5, 403, 422, lowered, raised, clr::Red);
    Panel9 = framePanel(Panel8, "Panel9", 3, 3, 397, 416, none, raised, clr::SkyBlue);
    Panel10 = framePanel(Panel9, "Panel10", 3, 3, 391, 46, lowered, raised, clr::Navy);

    Label1 = place<TLabel>(Panel10, "Label1", 3, 5, 385, 39);
    Label1->SetFont(face("Courier New", 27, TFontStyle::BoldItalic, clr::Red));
    Label1->SetAlignment(TAlignment::taCenter);
    Label1->SetLayout(TTextLayout::tlCenter);
    Label1->SetTransparent(true);

    Panel11 = framePanel(Panel9, "Panel11", 4, 52, 389, 359, lowered, raised, clr::Navy);

    RichEdit1 = place<TRichEdit>(Panel11, "RichEdit1", 5, 4, 378, 349);
    RichEdit1->SetColor(clr::Navy);
    RichEdit1->SetFont(face("Tahoma", 11, TFontStyle::Regular, lightCyan));

    ListBox14 = place<TListBox>(Panel11, "ListBox14", 129, 211, 143, 87);
    ListBox14->Items().Assign(catalogue::photoCatalogueItems());

    // The window's own commands.
    Panel12 = framePanel(this, "Panel12", 311, 428, 403, 32, lowered, raised, clr::Red);
    Panel13 = framePanel(Panel12, "Panel13", 206, 3, 194, 26, none, raised, clr::SkyBlue);

    SpeedButton1 = place<TSpeedButton>(Panel13, "SpeedButton1", 3, 2, 189, 22);
    SpeedButton1->SetFlat(true);
    SpeedButton1->SetCaption(cp1251("ЗАКРЫТЬ"));
    SpeedButton1->SetFont(face("Tahoma", 11, TFontStyle::Bold, clr::Blue));
    SpeedButton1->OnClick = [this](TObject *Sender) { SpeedButton1Click(Sender); };

    Panel14 = framePanel(Panel12, "Panel14", 3, 3, 202, 26, none, raised, clr::SkyBlue);

    SpeedButton2 = place<TSpeedButton>(Panel14, "SpeedButton2", 3, 2, 196, 22);
    SpeedButton2->SetFlat(true);
    SpeedButton2->SetCaption(cp1251("ПОКАЗАТЬ КАРТУ"));
    SpeedButton2->SetFont(face("Tahoma", 11, TFontStyle::Bold, clr::Blue));
    SpeedButton2->OnClick = [this](TObject *Sender) { SpeedButton2Click(Sender); };

    ActionList1 = new TActionList(this);
    Action1 = ActionList1->Add();
    Action1->SetCaption(cp1251("ПРЕДЫДУЩИЙ"));
    Action1->OnExecute = [this](TObject *Sender) { Action1Execute(Sender); };
    Action2 = ActionList1->Add();
    Action2->SetCaption(cp1251("СЛЕДУЮЩИЙ"));
    Action2->OnExecute = [this](TObject *Sender) { Action2Execute(Sender); };
    BitBtn1->SetAction(Action1);
    BitBtn2->SetAction(Action2);
}

// Defined here because the header just forward-declares SlideshowTarget, and unique_ptr needs the
// complete type to delete it.
TForm2::~TForm2() = default;

void TForm2::fill(int tag)
{
    const TStringList &towns = Form1->ListBox1->Items();
    const catalogue::TownRecord record = catalogue::townRecord(towns, tag);

    // The first photo is read and decoded on another thread while the
    // other files load; the slideshow's load of it, in its turn, takes it.
    try {
        Image1->prefetch(catalogue::firstPhotoFile(record, ListBox14->Items()));
    } catch (const vcl::Exception &) {
        // Met again by the slideshow, in its turn.
    }

    // In this order, because a failing step stops the fill where it stands
    // and the steps done stay done: arms, genitive name, description,
    // heading, then the slideshow's own steps.
    Image2->Picture().LoadFromFile(record.armsFile);
    Label4->SetCaption(record.genitiveName);
    RichEdit1->Lines().LoadFromFile(record.descriptionFile);
    Label1->SetCaption(AnsiUpperCase(record.nominativeName));
    catalogue::openSlideshow(*page_, tag, record, ListBox14->Items());
}

// The same window serves each town, so the fill comes first and replaces the last town's contents
// before anything is shown.
void TForm2::open(int tag)
{
    fill(tag);
    ShowModal(); // its result is not used
}

// Passes no index: the current position travels in page_, and the photo list is the same one that
// fill used.
void TForm2::Action1Execute(TObject *)
{
    catalogue::previousPhoto(*page_, ListBox14->Items());
}

void TForm2::Action2Execute(TObject *)
{
    catalogue::nextPhoto(*page_, ListBox14->Items());
}

void TForm2::SpeedButton1Click(TObject *)
{
    Close();
}

// Opens the map over this window, which is itself modal, and returns once the map is closed; the
// town and its slideshow position stay as they were.
void TForm2::SpeedButton2Click(TObject *)
{
    Form3->ShowModal();
}
