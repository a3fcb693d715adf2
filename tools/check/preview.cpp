#include "tools/check/preview.h"

#include "rtl/text.h"

#include <QPainter>
#include <algorithm>

namespace datacheck {

void markPageFailures(QImage &page, const std::string &town, bool opened, const std::vector<std::string> &failures)
{
    QPainter painter(&page);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    std::string text = town
        + (opened ? ": the page opens with the error box "
                  : ": this page does not open; the visitor gets the error box ");
    for (std::size_t i = 0; i < failures.size(); ++i)
        text += (i ? ", \"" : "\"") + failures[i] + "\"";
    if (!opened)
        text += " (behind it: what the window held before)";
    const QRect band(0, page.height() / 2 - 30, page.width(), 60);
    painter.fillRect(band, QColor(200, 0, 0, 220));
    painter.setPen(Qt::white);
    painter.drawText(band.adjusted(10, 0, -10, 0), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(text));
}

void markDescriptionWarnings(QImage &page, const std::vector<std::string> &warnings)
{
    QPainter painter(&page);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    painter.setFont(font);
    constexpr int kMargin = 6;
    QString text;
    for (const std::string &warning : warnings)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("warning: ")
            + QString::fromStdString(warning);
    // As tall as the lines need, up to half the page.
    const QRect room(kMargin, 0, page.width() - 2 * kMargin, page.height() / 2);
    const int height = painter.boundingRect(room, Qt::TextWordWrap, text).height() + 2 * kMargin;
    const QRect band(0, page.height() - std::min(height, page.height() / 2), page.width(), height);
    painter.fillRect(band, QColor(255, 150, 0, 230));
    painter.setPen(Qt::black);
    painter.drawText(band.adjusted(kMargin, kMargin, -kMargin, -kMargin), Qt::TextWordWrap, text);
}

QImage drawContactSheet(
    const std::vector<FileReport> &reports, const std::map<std::string, QImage> &tiles, QSize tileSize)
{
    constexpr int kColumns = 10;
    constexpr int kGap = 8;
    constexpr int kBand = 34; // file name and first problem above each tile
    std::vector<const FileReport *> photos;
    for (const FileReport &report : reports)
        if (report.file.kind == DataFile::Kind::Photo)
            photos.push_back(&report);
    const int rows = (static_cast<int>(photos.size()) + kColumns - 1) / kColumns;
    const int cellWidth = tileSize.width() + kGap;
    const int cellHeight = tileSize.height() + kBand + kGap;
    QImage sheet(kGap + kColumns * cellWidth, kGap + rows * cellHeight, QImage::Format_RGB32);
    sheet.fill(QColor(64, 64, 64));
    QPainter painter(&sheet);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const FileReport &report = *photos[i];
        const int x = kGap + static_cast<int>(i % kColumns) * cellWidth;
        const int y = kGap + static_cast<int>(i / kColumns) * cellHeight;
        const auto worst = std::min_element(report.findings.begin(), report.findings.end(),
            [](const Finding &a, const Finding &b) { return a.severity < b.severity; });
        const bool problem = worst != report.findings.end();
        const QColor mark = !problem                      ? QColor(64, 64, 64)
            : worst->severity == Finding::Severity::Error ? QColor(220, 0, 0)
                                                          : QColor(255, 150, 0);
        const QRect tileRect(x, y + kBand, tileSize.width(), tileSize.height());
        if (const auto tile = tiles.find(report.file.name); tile != tiles.end())
            painter.drawImage(tileRect.topLeft(), tile->second);
        if (problem) {
            painter.setPen(QPen(mark, 4));
            painter.drawRect(tileRect.adjusted(-2, -2, 1, 1));
        }
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(problem ? mark : QColor(230, 230, 230));
        painter.drawText(QRect(x, y, tileSize.width(), 15), Qt::AlignLeft | Qt::AlignVCenter,
            QString::fromStdString(vcl::cp1251ToUtf8(report.file.name)));
        if (problem) {
            font.setBold(false);
            painter.setFont(font);
            const std::string what = (worst->severity == Finding::Severity::Error ? "error: " : "warning: ")
                + (worst->boxText().empty() ? worst->advice : worst->boxText())
                + (report.findings.size() > 1 ? " (+" + std::to_string(report.findings.size() - 1) + " more)" : "");
            painter.drawText(QRect(x, y + 15, tileSize.width(), kBand - 17), Qt::AlignLeft | Qt::AlignVCenter,
                painter.fontMetrics().elidedText(QString::fromStdString(what), Qt::ElideRight, tileSize.width()));
        }
    }
    return sheet;
}

} // namespace datacheck
