#include "image.h"

#include "boundary.h"

#include <QPainter>

namespace vcl {

TImage::TImage(QWidget *parent) : TControl(parent, Kind::Graphic)
{
    picture_.OnChange = [this] { update(); };
}

void TImage::SetStretch(bool stretch)
{
    if (stretch_ == stretch)
        return;
    stretch_ = stretch;
    update();
}

void TImage::SetTransparent(bool transparent)
{
    if (transparent_ == transparent)
        return;
    transparent_ = transparent;
    update();
}

void TImage::paintEvent(QPaintEvent *)
{
    const std::shared_ptr<TGraphic> graphic = picture_.Graphic();
    if (!graphic || graphic->Empty() || graphic->drawFailed())
        return;
    QPainter painter(this);
    try {
        if (stretch_ && !transparent_) {
            // Scaled once to the device pixels of the control, then drawn 1:1.
            const QSize device = (QSizeF(size()) * devicePixelRatioF()).toSize();
            painter.drawImage(rect(), graphic->scaled(device));
        } else if (stretch_) {
            painter.drawImage(rect(), graphic->unscaled(true));
        } else {
            const QImage &image = graphic->unscaled(transparent_);
            painter.drawImage(QRect(QPoint(0, 0), image.size()), image);
        }
    } catch (...) {
        // Reported once, after this paint; the area stays blank from now on.
        graphic->markDrawFailed();
        reportFailureLater(std::current_exception());
    }
}

} // namespace vcl
