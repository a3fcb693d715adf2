#include "tools/assetgen/region_map.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>
#include <QString>
#include <initializer_list>
#include <vector>

namespace assetgen {

namespace {

constexpr int kWidth = 410, kHeight = 418;
// The disc: columns 3..404, rows 11..411.
const QPointF kCentre(204.0, 211.5);
constexpr double kOuterRadius = 200.5;
constexpr double kRingWidth = 9;
constexpr double kInnerRadius = kOuterRadius - kRingWidth;

const QColor kSalmon(255, 210, 196);
const QColor kCornerLine(112, 56, 32);
const QColor kBronze(178, 128, 115);
const QColor kBronzeDark(150, 100, 88);
const QColor kOrangeLine(238, 138, 48);
const QColor kGround(244, 236, 231);
const QColor kRoad(88, 88, 88);
const QColor kWater(70, 135, 190);
const QColor kWaterText(40, 95, 175);
const QColor kRoute(250, 188, 88);
const QColor kDot(205, 55, 15);
const QColor kTownText(210, 0, 0);

// Dot centres name pixels; the painter's coordinates put a pixel's centre
// half a pixel further on.
QPointF px(double x, double y)
{
    return { x + 0.5, y + 0.5 };
}

// A smooth line through the points (Catmull-Rom turned into cubic curves).
QPainterPath smooth(std::initializer_list<QPointF> list)
{
    const std::vector<QPointF> p(list);
    QPainterPath path(p.front());
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const QPointF p0 = i == 0 ? p[i] : p[i - 1];
        const QPointF p3 = i + 2 < p.size() ? p[i + 2] : p[i + 1];
        path.cubicTo(p[i] + (p[i + 1] - p0) / 6, p[i + 1] - (p3 - p[i]) / 6, p[i + 1]);
    }
    return path;
}

void stroke(QPainter &painter, const QPainterPath &path, const QColor &colour, double width)
{
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(path, pen);
}

// Towns, by their dot centres.
namespace town {
const QPointF rybinsk = px(177, 51), kostroma = px(312, 91), uglich = px(144, 107), yaroslavl = px(237, 113),
              kalyazin = px(104, 143), rostov = px(207, 154), ivanovo = px(307, 187), pereslavl = px(168, 203),
              yuriev = px(214, 242), alexandrov = px(151, 246), suzdal = px(264, 253), sergiev = px(113, 255),
              vladimir = px(262, 290), moscow = px(70, 317), gus = px(273, 367);
} // namespace town

void drawCorners(QPainter &painter)
{
    painter.fillRect(QRect(0, 0, kWidth, kHeight), kSalmon);
    // Graticule and the borders of the neighbouring regions; only the
    // corners outside the disc show them.
    // None under the map window's OK button (top right): it would only show
    // through the button's edges. Kept clear to whole 16-pixel JPEG blocks.
    QRegion lines(0, 0, kWidth, kHeight);
    lines -= QRegion(300, 0, kWidth - 300, 48);
    painter.setClipRegion(lines);
    QPen pen(kCornerLine, 1.0);
    painter.setPen(pen);
    for (double x : { 30.0, 378.0 })
        painter.drawLine(QPointF(x, 0), QPointF(x + 6, kHeight));
    for (double y : { 56.0, 388.0 })
        painter.drawLine(QPointF(0, y), QPointF(kWidth, y - 5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(smooth({ { 0, 92 }, { 14, 70 }, { 10, 48 }, { 34, 24 }, { 52, 14 }, { 72, 0 } }));
    painter.drawPath(smooth({ { 318, 0 }, { 336, 12 }, { 352, 10 }, { 370, 30 }, { 392, 44 }, { 410, 70 } }));
    painter.drawPath(smooth({ { 0, 318 }, { 18, 340 }, { 14, 362 }, { 38, 384 }, { 52, 404 }, { 78, 418 } }));
    painter.drawPath(smooth({ { 332, 418 }, { 350, 400 }, { 372, 396 }, { 386, 374 }, { 410, 350 } }));
    painter.setClipping(false);
}

void drawWater(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kWater);
    // The reservoir north of Rybinsk, its dam at the town.
    painter.drawPath(smooth({ { 176, 48 }, { 184, 40 }, { 188, 30 }, { 180, 20 }, { 160, 14 }, { 136, 20 }, { 118, 32 },
        { 114, 42 }, { 128, 46 }, { 142, 44 }, { 152, 50 }, { 166, 48 }, { 176, 48 } }));
    // Lake Nero beside Rostov and Lake Pleshcheyevo beside Pereslavl.
    painter.drawEllipse(QPointF(226, 171), 6.5, 10);
    painter.drawEllipse(QPointF(152, 193), 7, 9);
    painter.setBrush(Qt::NoBrush);

    // The Volga: in from the west past Kalyazin and Uglich into the
    // reservoir, out at Rybinsk, then south-east through Yaroslavl and
    // Kostroma and off to the east.
    stroke(painter,
        smooth({ { -4, 176 }, { 30, 166 }, { 62, 156 }, { 92, 152 }, { 112, 146 }, { 126, 130 }, { 138, 114 },
            { 146, 98 }, { 144, 76 }, { 148, 56 }, { 152, 48 } }),
        kWater, 4);
    stroke(painter,
        smooth({ { 176, 48 }, { 182, 60 }, { 198, 76 }, { 216, 92 }, { 232, 106 }, { 248, 108 }, { 270, 104 },
            { 292, 98 }, { 314, 98 }, { 336, 104 }, { 362, 110 }, { 392, 112 }, { 420, 116 } }),
        kWater, 4);
    // The Klyazma: from the west, past Vladimir on its south side, east.
    stroke(painter,
        smooth({ { -4, 286 }, { 40, 290 }, { 86, 296 }, { 130, 292 }, { 176, 290 }, { 220, 296 }, { 262, 300 },
            { 300, 304 }, { 340, 298 }, { 380, 292 }, { 420, 290 } }),
        kWater, 2.6);
    // Smaller rivers: the Kotorosl from Lake Nero to Yaroslavl, the Nerl past
    // Suzdal into the Klyazma, the Moskva through Moscow, the Kostroma.
    stroke(painter, smooth({ { 227, 160 }, { 224, 144 }, { 230, 128 }, { 236, 116 } }), kWater, 1.5);
    stroke(painter, smooth({ { 238, 222 }, { 250, 240 }, { 262, 262 }, { 276, 282 }, { 284, 300 } }), kWater, 1.5);
    stroke(painter,
        smooth({ { -4, 320 }, { 30, 322 }, { 56, 326 }, { 76, 326 }, { 98, 342 }, { 116, 370 }, { 134, 420 } }), kWater,
        1.8);
    stroke(painter, smooth({ { 314, 96 }, { 322, 70 }, { 332, 50 }, { 346, 30 } }), kWater, 1.5);
}

void drawRoads(QPainter &painter)
{
    // Roads the tours do not take; where a route runs, its line covers the road.
    const std::initializer_list<std::initializer_list<QPointF>> roads = {
        { town::yaroslavl, { 248, 142 }, { 280, 168 }, town::ivanovo },
        { town::uglich, { 176, 132 }, town::rostov },
        { town::yuriev, { 240, 262 }, town::vladimir },
        { town::yuriev, { 240, 246 }, town::suzdal },
        { town::alexandrov, { 184, 244 }, town::yuriev },
        { town::kalyazin, { 60, 132 }, { 10, 120 } },
        { town::uglich, { 110, 104 }, { 60, 100 }, { 14, 106 } },
        { town::rybinsk, { 130, 64 }, { 60, 60 }, { 30, 70 } },
        { town::kostroma, { 350, 70 }, { 380, 60 } },
        { town::ivanovo, { 350, 190 }, { 410, 200 } },
        { town::vladimir, { 320, 278 }, { 410, 270 } },
        { town::gus, { 320, 372 }, { 380, 380 } },
        { town::gus, { 250, 384 }, { 226, 420 } },
        { town::moscow, { 60, 360 }, { 50, 420 } },
        { town::moscow, { 30, 300 }, { 0, 280 } },
        { town::sergiev, { 60, 250 }, { 0, 236 } },
        { town::vladimir, { 230, 330 }, { 200, 420 } },
        { town::ivanovo, { 330, 230 }, { 400, 250 } },
    };
    for (const auto &road : roads)
        stroke(painter, smooth(road), kRoad, 1.0);
}

void drawRoutes(QPainter &painter)
{
    using namespace town;
    const QPointF junction = px(122, 246); // just north-east of Sergiev Posad
    const std::initializer_list<std::initializer_list<QPointF>> routes = {
        // The outer loop.
        { moscow, { 92, 284 }, sergiev },
        { sergiev, { 112, 208 }, { 102, 172 }, kalyazin },
        { kalyazin, { 126, 124 }, uglich },
        { uglich, { 156, 80 }, rybinsk },
        { rybinsk, { 200, 78 }, yaroslavl },
        { yaroslavl, { 276, 98 }, kostroma },
        { kostroma, { 318, 140 }, ivanovo },
        { ivanovo, { 286, 222 }, suzdal },
        { suzdal, { 262, 272 }, vladimir },
        { vladimir, { 200, 300 }, { 130, 306 }, moscow },
        // The two branches from the junction.
        { sergiev, junction },
        { junction, { 126, 228 }, { 146, 212 }, pereslavl },
        { pereslavl, { 190, 180 }, rostov },
        { rostov, { 220, 132 }, yaroslavl },
        { junction, alexandrov },
        { alexandrov, { 166, 276 }, { 214, 292 }, vladimir },
        // The spur south.
        { vladimir, { 272, 330 }, gus },
    };
    for (const auto &route : routes)
        stroke(painter, smooth(route), kRoute, 8);
}

void drawDots(QPainter &painter)
{
    using namespace town;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kDot);
    for (const QPointF &p : { rybinsk, kostroma, uglich, yaroslavl, kalyazin, rostov, ivanovo, pereslavl, yuriev,
             alexandrov, suzdal, sergiev, vladimir, moscow, gus })
        painter.drawEllipse(p, 3.5, 3.5);
    painter.setBrush(Qt::NoBrush);
}

enum class Align { Left, Centre, Right };

// Text as outlines (unhinted, so letters keep their designed spacing) on a
// soft light halo, so names stay legible over lines. `embolden` thickens the
// strokes: fonts-wine's Tahoma Bold is light for a bold face.
void label(QPainter &painter, const QFont &font, const QColor &colour, const QString &text, double x, double baseline,
    Align align, double embolden)
{
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    if (align == Align::Centre)
        x -= width / 2;
    else if (align == Align::Right)
        x -= width;
    QPainterPath path;
    path.addText(QPointF(x, baseline), font, text);
    painter.strokePath(
        path, QPen(QColor(250, 246, 242, 210), 2.4 + embolden, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, colour);
    if (embolden > 0)
        painter.strokePath(path, QPen(colour, embolden, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void drawLabels(QPainter &painter, const QString &boldFamily, const QString &plainFamily)
{
    QFont townFont(boldFamily);
    townFont.setPixelSize(11); // capitals about 8 px high
    townFont.setBold(true);

    auto townLabel = [&](const char *name, double x, double baseline, Align align) {
        label(painter, townFont, kTownText, QString::fromUtf8(name), x, baseline, align, 0.55);
    };
    townLabel("Рыбинск", 184, 55, Align::Left);
    townLabel("Кострома", 309, 83, Align::Right);
    townLabel("Углич", 152, 112, Align::Left);
    townLabel("Ярославль", 245, 122, Align::Left);
    townLabel("Калязин", 99, 139, Align::Right);
    townLabel("Ростов", 215, 158, Align::Left);
    townLabel("Иваново", 315, 191, Align::Left);
    townLabel("Переславль-", 177, 207, Align::Left);
    townLabel("Залесский", 177, 218, Align::Left);
    townLabel("Юрьев-Польский", 161, 259, Align::Left);
    townLabel("Александров", 132, 239, Align::Left);
    townLabel("Суздаль", 272, 257, Align::Left);
    townLabel("Сергиев Посад", 106, 243, Align::Right);
    townLabel("Владимир", 270, 294, Align::Left);
    townLabel("Москва", 72, 334, Align::Left);
    townLabel("Гусь-Хрустальный", 266, 371, Align::Right);

    QFont waterFont(plainFamily);
    waterFont.setPixelSize(10);
    waterFont.setItalic(true);
    auto waterLabel = [&](const char *name, double x, double baseline, Align align) {
        label(painter, waterFont, kWaterText, QString::fromUtf8(name), x, baseline, align, 0);
    };
    waterLabel("Волга", 112, 78, Align::Left);
    waterLabel("Волга", 322, 125, Align::Left);
    waterLabel("Клязьма", 300, 320, Align::Left);
    waterLabel("Рыбинское вдхр.", 192, 40, Align::Left);
    waterLabel("оз. Неро", 234, 180, Align::Left);
    waterLabel("оз. Плещеево", 152, 180, Align::Centre);
}

void drawFrame(QPainter &painter)
{
    // A white glow just inside the ring.
    QRadialGradient glow(kCentre, kInnerRadius);
    glow.setColorAt(0.0, QColor(255, 255, 255, 0));
    glow.setColorAt(1.0 - 9.0 / kInnerRadius, QColor(255, 255, 255, 0));
    glow.setColorAt(1.0, QColor(255, 255, 255, 230));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(kCentre, kInnerRadius, kInnerRadius);
    painter.setBrush(Qt::NoBrush);

    const double middle = kOuterRadius - kRingWidth / 2;
    painter.setPen(QPen(kBronze, kRingWidth));
    painter.drawEllipse(kCentre, middle, middle);
    painter.setPen(QPen(kBronzeDark, 1.2));
    painter.drawEllipse(kCentre, kOuterRadius - 0.6, kOuterRadius - 0.6);
    painter.setPen(QPen(kOrangeLine, 1.4));
    painter.drawEllipse(kCentre, kInnerRadius + 0.7, kInnerRadius + 0.7);
}

} // namespace

formats::Raster drawRegionMap(const QString &boldFamily, const QString &plainFamily)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        drawCorners(painter);

        QPainterPath disc;
        disc.addEllipse(kCentre, kInnerRadius, kInnerRadius);
        painter.setClipPath(disc);
        painter.fillRect(QRect(0, 0, kWidth, kHeight), kGround);
        drawWater(painter);
        drawRoads(painter);
        drawRoutes(painter);
        drawDots(painter);
        drawLabels(painter, boldFamily, plainFamily);
        painter.setClipping(false);
        drawFrame(painter);
    }
    formats::Raster out;
    out.width = kWidth;
    out.height = kHeight;
    out.pixels.resize(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < kWidth; ++x)
            out.pixels[static_cast<std::size_t>(y) * kWidth + x] = 0xFF000000u | line[x];
    }
    return out;
}

} // namespace assetgen
