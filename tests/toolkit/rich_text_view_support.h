#pragma once

// Shared by the box's tests: the box's font and colour as the town window
// sets them, and a paragraph of runs.

#include "formats/rich_text.h"

#include <QColor>
#include <QFont>
#include <vector>

namespace boxtest {

inline const QColor kBoxColor(128, 255, 255);

inline QFont boxFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}

inline formats::Paragraph paragraph(std::vector<formats::TextRun> runs)
{
    formats::Paragraph p;
    p.runs = std::move(runs);
    return p;
}

} // namespace boxtest
