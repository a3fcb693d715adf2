#include "toolkit/panel.h"

#include <QPaintEvent>
#include <QPainter>

namespace vcl {

TPanel::TPanel(QWidget *parent)
    : TControl(parent, Kind::Windowed)
{
    // Painted whole in paintEvent; the palette only tells children our colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette p = palette();
    p.setColor(QPalette::Window, color_);
    setPalette(p);
}

void TPanel::SetBevelOuter(TBevelCut cut)
{
    if (bevelOuter_ == cut)
        return;
    bevelOuter_ = cut;
    update();
}

void TPanel::SetBevelInner(TBevelCut cut)
{
    if (bevelInner_ == cut)
        return;
    bevelInner_ = cut;
    update();
}

void TPanel::SetBevelWidth(int width)
{
    width = std::max(width, 1);
    if (bevelWidth_ == width)
        return;
    bevelWidth_ = width;
    update();
}

void TPanel::SetColor(const TColor &color)
{
    if (color_ == color)
        return;
    color_ = color;
    // Children that take their parent's colour repaint on the palette change.
    QPalette p = palette();
    p.setColor(QPalette::Window, color_);
    setPalette(p);
    update();
}

void TPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The region left to a panel between its children is many rectangles.
    // Under such a clip the raster painter clips every row of every fill;
    // clipped to one rectangle at a time it fills just that rectangle.
    for (const QRect &part : event->region()) {
        painter.setClipRect(part);
        painter.fillRect(rect(), color_);
        QRect r = rect();
        const auto bevel = [&](TBevelCut cut) {
            if (cut == TBevelCut::bvRaised)
                drawFrame3D(painter, r, clr::BtnHighlight, clr::BtnShadow, bevelWidth_);
            else if (cut == TBevelCut::bvLowered)
                drawFrame3D(painter, r, clr::BtnShadow, clr::BtnHighlight, bevelWidth_);
        };
        bevel(bevelOuter_);
        bevel(bevelInner_);
    }
}

void drawFrame3D(QPainter &painter, QRect &rect, const TColor &topLeft, const TColor &bottomRight, int width)
{
    for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
        const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
        painter.fillRect(QRect(l, t, r - l, 1), topLeft); // top row, short of the top-right corner
        painter.fillRect(QRect(l, t, 1, b - t), topLeft); // left column, short of the bottom-left
        painter.fillRect(QRect(r, t, 1, b - t + 1), bottomRight); // right column, both corners
        painter.fillRect(QRect(l, b, r - l + 1, 1), bottomRight); // bottom row, both corners
        rect.adjust(1, 1, -1, -1);
    }
}

} // namespace vcl
