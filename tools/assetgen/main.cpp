// orvento_assetgen OUTPUT_DIR
//
// Draws the built-in pictures and writes each as a file into OUTPUT_DIR,
// together with assets_data.cpp, which embeds their bytes in the program.
// The output depends only on this code and on the fonts installed.

#include "tools/assetgen/app_icon.h"
#include "tools/assetgen/region_map.h"
#include "tools/assetgen/ring_art.h"
#include "tools/assetgen/source_writer.h"
#include "tools/imagewrite/image_writer.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

// Our lettering is Tahoma (fonts-wine's twin, outside fontconfig's paths);
// without it fontconfig's DejaVu Sans stands in.
QString registeredFamily(const char *file, const char *fallback)
{
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) {
        std::fprintf(stderr, "orvento_assetgen: %s not usable, lettering in %s\n", file, fallback);
        return QString::fromLatin1(fallback);
    }
    return families.front();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvento_assetgen OUTPUT_DIR\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string dir = argv[1];

    try {
        const QString bold = registeredFamily("/usr/share/wine/fonts/tahomabd.ttf", "DejaVu Sans");
        const QString plain = registeredFamily("/usr/share/wine/fonts/tahoma.ttf", "DejaVu Sans");

        imagewrite::JpegOptions jpeg;
        jpeg.progressive = true;
        jpeg.quality = 86;

        // In the order of assets::Asset.
        std::vector<assetgen::GeneratedFile> files;
        files.push_back({ "GradientBackground", "bmp", imagewrite::bmp24(assetgen::drawGradientBackground()) });
        files.push_back({ "RingEllipse", "bmp", imagewrite::bmp24(assetgen::drawRingEllipse()) });
        files.push_back({ "MoscowDisc", "bmp", imagewrite::bmp24(assetgen::drawMoscowDisc()) });
        files.push_back({ "MoscowDiscLit", "bmp", imagewrite::bmp24(assetgen::drawMoscowDiscLit()) });
        files.push_back({ "TownMarker", "bmp", imagewrite::bmp24(assetgen::drawTownMarker()) });
        files.push_back({ "RegionMap", "jpg", imagewrite::jpeg(assetgen::drawRegionMap(bold, plain), jpeg) });
        files.push_back({ "AppIcon", "ico", assetgen::makeAppIcon() });

        for (const auto &file : files)
            imagewrite::writeFile(dir + "/" + file.name + "." + file.extension, file.bytes);
        const std::string source = assetgen::embeddingSource(files);
        imagewrite::writeFile(dir + "/assets_data.cpp", std::vector<std::uint8_t>(source.begin(), source.end()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orvento_assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
