#pragma once

// Drawing the preview from what the check kept: the banner over a town
// page that shows an error box, and the contact sheet of all photos.

#include "tools/check/finding.h"

#include <QImage>
#include <map>
#include <string>
#include <vector>

namespace datacheck {

// Marks `page`, the town window of `town` (UTF-8) as drawn, with the error
// boxes `failures` that opening it showed; `opened` when it opened anyway.
void markPageFailures(QImage &page, const std::string &town, bool opened, const std::vector<std::string> &failures);

// Lists `warnings` (UTF-8), what the last check found wrong with the
// page's description, in a band across the foot of `page`.
void markDescriptionWarnings(QImage &page, const std::vector<std::string> &warnings);

// Every photo of `reports` as its tile (by file name) shows it, the tiles
// `tileSize` each, under its name and first problem, problems marked.
QImage drawContactSheet(
    const std::vector<FileReport> &reports, const std::map<std::string, QImage> &tiles, QSize tileSize);

} // namespace datacheck
