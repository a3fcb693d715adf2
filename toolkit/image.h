#pragma once

#include "toolkit/control.h"
#include "toolkit/picture.h"

namespace vcl {

// A picture control: shows its picture stretched to the control in both
// directions, or unscaled at the top left and clipped, leaving the rest of
// its rectangle unpainted. Transparent: pixels of the key colour are not
// drawn.
class TImage : public TControl {
    Q_OBJECT
public:
    explicit TImage(QWidget *parent);

    TPicture &Picture() { return picture_; }
    const TPicture &Picture() const { return picture_; }

    void SetStretch(bool stretch);
    bool Stretch() const { return stretch_; }
    void SetTransparent(bool transparent);
    bool Transparent() const { return transparent_; }
    // The picture file this control is expected to load next, read and
    // made as it will be drawn on another thread meanwhile (see
    // TPicture::Prefetch); only a stretched JPEG picture is.
    void prefetch(const std::string &fileName);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The device pixels a stretched picture is scaled to.
    QSize deviceSize() const;

    TPicture picture_;
    bool stretch_ = false;
    bool transparent_ = false;
};

} // namespace vcl
