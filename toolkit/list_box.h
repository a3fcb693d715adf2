#pragma once

#include "rtl/string_list.h"
#include "toolkit/control.h"

namespace vcl {

// A list box the layouts only use as a hidden string list: it is never
// shown, its items are read by index.
class TListBox : public TControl {
    Q_OBJECT
public:
    explicit TListBox(QWidget *parent);

    TStringList &Items() { return items_; }
    const TStringList &Items() const { return items_; }

private:
    TStringList items_;
};

} // namespace vcl
