#include "toolkit/image.h"

#include "toolkit/application.h"
#include "toolkit/boundary.h"
#include "toolkit/form.h"

#include <QPaintEvent>
#include <QPainter>

namespace vcl {

TImage::TImage(QWidget *parent)
    : TControl(parent, Kind::Graphic)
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

QSize TImage::deviceSize() const
{
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void TImage::prefetch(const std::string &fileName)
{
    if (stretch_ && !transparent_)
        picture_.Prefetch(fileName, deviceSize());
}

void TImage::showEvent(QShowEvent *event)
{
    TControl::showEvent(event);
    // In the main window the picture is made as it is to be drawn on
    // another thread while the window maps, once the window has been asked
    // for; its first paint takes it. That first frame is what start-up
    // waits for; the other windows make their pictures at their first
    // paint, on this thread.
    if (!Application || window() != static_cast<const QWidget *>(Application->MainForm()))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const std::shared_ptr<TGraphic> &graphic = picture_.Graphic();
            if (!graphic || graphic->drawFailed() || !isVisible())
                return;
            if (transparent_)
                graphic->prepareKeyed();
            else if (stretch_)
                graphic->prepareScaled(deviceSize());
        },
        Qt::QueuedConnection);
}

void TImage::paintEvent(QPaintEvent *event)
{
    const std::shared_ptr<TGraphic> graphic = picture_.Graphic();
    if (!graphic || graphic->drawFailed())
        return;
    QPainter painter(this);
    // Where opaque controls lie over the picture the exposed region is many
    // rectangles. Under such a clip the raster painter blends the whole
    // picture span by span; clipped to one rectangle at a time it copies.
    const auto draw = [&](const QRect &target, const QImage &image) {
        for (const QRect &part : event->region()) {
            painter.setClipRect(part);
            painter.drawImage(target, image);
        }
    };
    try {
        // A built-in bitmap learns its size when first decoded, here.
        if (graphic->Empty())
            return;
        if (stretch_ && !transparent_) {
            // Scaled once to the device pixels of the control, then drawn 1:1.
            draw(rect(), graphic->scaled(deviceSize()));
        } else if (stretch_) {
            draw(rect(), graphic->unscaled(true));
        } else {
            const QImage &image = graphic->unscaled(transparent_);
            draw(QRect(QPoint(0, 0), image.size()), image);
        }
    } catch (...) {
        // Reported once, after this paint; the area stays blank from now on.
        graphic->markDrawFailed();
        reportFailureLater(std::current_exception());
    }
}

} // namespace vcl
