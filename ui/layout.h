#pragma once

// Small helpers that let the forms' construction read like their layout
// tables: one block per control, in creation order.

#include "rtl/text.h"
#include "toolkit/graphics.h"

#include <QString>
#include <memory>
#include <string>
#include <string_view>

namespace assets {
enum class Asset;
}

namespace vcl {
class TGraphic;
class TImage;
} // namespace vcl

namespace ui {

// The code-page 1251 text the controls take, from a UTF-8 literal of our
// sources.
inline std::string cp1251(std::string_view utf8)
{
    return vcl::utf8ToCp1251(utf8);
}

// A font as the layout tables give it: face, height in pixels, style, colour.
inline vcl::TFont face(const char *name, int height, vcl::TFontStyle style = vcl::TFontStyle::Regular,
    vcl::TColor color = vcl::clr::WindowText)
{
    vcl::TFont f;
    f.name = QString::fromLatin1(name);
    f.height = height;
    f.bold = style == vcl::TFontStyle::Bold || style == vcl::TFontStyle::BoldItalic;
    f.italic = style == vcl::TFontStyle::Italic || style == vcl::TFontStyle::BoldItalic;
    f.color = color;
    return f;
}

// Creates a control of type C named `name` under `parent` with its bounds.
template <class C, class Parent> C *place(Parent *parent, const char *name, int left, int top, int width, int height)
{
    auto *control = new C(parent);
    control->SetName(QString::fromLatin1(name));
    control->SetBounds(left, top, width, height);
    return control;
}

// The built-in picture, decoded once for the whole program.
std::shared_ptr<vcl::TGraphic> assetGraphic(assets::Asset asset);

// Gives a picture control one of the built-in pictures.
void showAsset(vcl::TImage *image, assets::Asset asset);

} // namespace ui
