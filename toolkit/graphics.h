#pragma once

// Colours and fonts as the layouts give them, and the line metrics the
// classic fonts have on Windows (which the layouts were drawn for).

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <string_view>

class QPainter;
class QPen;

namespace vcl {

// Code-page 1251 text, as the controls hold it, for Qt to show.
QString toQt(std::string_view cp1251);

using TColor = QColor;

// The named colours of the layouts.
namespace clr {
inline const TColor Teal { 0, 128, 128 };
inline const TColor Navy { 0, 0, 128 };
inline const TColor Red { 255, 0, 0 };
inline const TColor Lime { 0, 255, 0 };
inline const TColor Blue { 0, 0, 255 };
inline const TColor Green { 0, 128, 0 };
inline const TColor Purple { 128, 0, 128 };
inline const TColor White { 255, 255, 255 };
inline const TColor Black { 0, 0, 0 };
inline const TColor SkyBlue { 166, 202, 240 };
inline const TColor WindowText { 0, 0, 0 };
inline const TColor BtnFace { 192, 192, 192 };
inline const TColor BtnHighlight { 255, 255, 255 };
inline const TColor BtnShadow { 128, 128, 128 };
} // namespace clr

enum class TFontStyle { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

// A font by family and character height in pixels (the em size at 96 dpi).
struct TFont {
    QString name = QStringLiteral("MS Sans Serif");
    int height = 11;
    bool bold = false;
    bool italic = false;
    TColor color = clr::WindowText;

    bool operator==(const TFont &) const = default;
    QFont toQFont() const;
};

// Windows text metrics of a font: ascent and descent in pixels, so line
// spacing matches the layouts whatever metrics the installed twin declares.
struct LineMetrics {
    int ascent = 0;
    int descent = 0;
    int height() const { return ascent + descent; }
};
LineMetrics windowsLineMetrics(const TFont &font);

// The bold Tahoma twin installed here has hardly heavier strokes than its
// regular face. hasWeakBold is the one rule for where that is mended; drawn
// text (labels, buttons: drawFontText) is struck twice a pixel apart, and
// the description box, whose text layout cannot strike twice, gives such
// runs weakBoldOutline, a thin outline of the same weight. Either way the
// advances stay those of the bold face the layouts were measured with.
bool hasWeakBold(const QFont &font);
QPen weakBoldOutline(const QColor &color);

// Draws one line of text in `font` (the painter's) and the painter's pen
// with its baseline at `baseline`, mending a weak bold face.
void drawFontText(QPainter &painter, QPoint baseline, const QString &text, const TFont &font);

} // namespace vcl
