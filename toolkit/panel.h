#pragma once

#include "toolkit/control.h"

class QPainter;

namespace vcl {

enum class TBevelCut { bvNone, bvLowered, bvRaised };

// A bevelled container. A windowed control: it fills itself with its
// colour, draws an outer bevel at its edge and an inner one just inside it,
// and clips its children. Its colour is what children without a colour of
// their own show.
class TPanel : public TControl {
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent);

    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut cut);

    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut cut);

    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);

    const TColor &Color() const { return color_; }
    void SetColor(const TColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TBevelCut bevelOuter_ = TBevelCut::bvRaised;
    TBevelCut bevelInner_ = TBevelCut::bvNone;
    int bevelWidth_ = 1;
    TColor color_ = clr::BtnFace;
};

// Draws `width` rings of a classic 3-D frame inside `rect` and shrinks
// `rect` by them: top and left in `topLeft`, bottom and right (the top-right
// and bottom-left corners included) in `bottomRight`.
void drawFrame3D(QPainter &painter, QRect &rect, const TColor &topLeft, const TColor &bottomRight, int width);

} // namespace vcl
