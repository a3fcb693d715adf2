/*
 * Creates the list box hidden; its items remain available to code.
 */
#include "toolkit/list_box.h"

namespace vcl {

TListBox::TListBox(QWidget *parent)
    : TControl(parent, Kind::Windowed)
{
    SetVisible(false);
}

} // namespace vcl
