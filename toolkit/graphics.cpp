#include "toolkit/graphics.h"

#include "rtl/text.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace vcl {

QString toQt(std::string_view cp1251)
{
    return QString::fromStdString(cp1251ToUtf8(cp1251));
}

QFont TFont::toQFont() const
{
    QFont f(name);
    f.setPixelSize(height);
    f.setBold(bold);
    f.setItalic(italic);
    // Full hinting rounds every advance up to whole pixels and makes the
    // layouts' texts wider than the boxes they were drawn for.
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

LineMetrics windowsLineMetrics(const TFont &font)
{
    // usWinAscent / usWinDescent over units per em of the Windows fonts.
    struct Face {
        const char *name;
        double ascent;
        double descent;
    };
    static const Face faces[] = {
        { "Tahoma", 2049.0 / 2048.0, 423.0 / 2048.0 },
        { "Courier New", 1705.0 / 2048.0, 615.0 / 2048.0 },
    };
    for (const Face &face : faces) {
        if (font.name.compare(QLatin1String(face.name), Qt::CaseInsensitive) == 0)
            return { static_cast<int>(std::lround(font.height * face.ascent)),
                static_cast<int>(std::lround(font.height * face.descent)) };
    }
    if (font.name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0) {
        // A bitmap font: 13, 16 and 20 pixel cells only.
        if (font.height <= 11)
            return { 11, 2 };
        if (font.height <= 13)
            return { 13, 3 };
        return { 16, 4 };
    }
    const QFontMetrics fm(font.toQFont());
    return { fm.ascent(), fm.descent() };
}

bool hasWeakBold(const QFont &font)
{
    return font.bold() && QFontInfo(font).family().compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0;
}

QPen weakBoldOutline(const QColor &color)
{
    return QPen(color, 0.6);
}

void drawFontText(QPainter &painter, QPoint baseline, const QString &text, const TFont &font)
{
    // Nothing to draw: the font is not even resolved (an empty label, such
    // as the main window's town name before the pointer names a town).
    if (text.isEmpty())
        return;
    painter.drawText(baseline, text);
    // Struck twice, one pixel apart, the way the classic system emboldens a
    // face; the advances stay those of the bold face.
    if (hasWeakBold(font.toQFont()))
        painter.drawText(baseline + QPoint(1, 0), text);
}

} // namespace vcl
