#pragma once

// Small pictures and files the toolkit tests make for themselves.

#include "formats/raster.h"
#include "tools/imagewrite/image_writer.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

namespace fixtures {

// A raster of one colour, with the bottom-left pixel `key`.
inline formats::Raster solid(int w, int h, std::uint32_t color, std::uint32_t key)
{
    formats::Raster r;
    r.width = w;
    r.height = h;
    r.pixels.assign(static_cast<std::size_t>(w) * h, color);
    r.pixels[static_cast<std::size_t>(h - 1) * w] = key;
    return r;
}

// A JPEG whose header reads but whose decoding fails: its only component
// asks for a quantisation table the file never defines.
inline std::vector<std::uint8_t> jpegFailingAtDraw()
{
    formats::Raster r = solid(16, 16, 0xFF808080u, 0xFF808080u);
    imagewrite::JpegOptions options;
    std::vector<std::uint8_t> bytes = imagewrite::jpeg(r, options);
    for (std::size_t i = 2; i + 12 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) { // SOF0
            const std::size_t components = bytes[i + 9];
            for (std::size_t c = 0; c < components; ++c)
                bytes[i + 10 + c * 3 + 2] = 3; // Tq: table 3, never defined
            break;
        }
    }
    return bytes;
}

// A temporary folder made the working directory while alive.
class DataFolder {
public:
    DataFolder()
        : previous_(QDir::currentPath())
    {
        QDir::setCurrent(dir_.path());
    }
    ~DataFolder() { QDir::setCurrent(previous_); }
    DataFolder(const DataFolder &) = delete;
    DataFolder &operator=(const DataFolder &) = delete;

    void write(const std::string &name, const std::vector<std::uint8_t> &bytes) const
    {
        imagewrite::writeFile(dir_.filePath(QString::fromStdString(name)).toStdString(), bytes);
    }
    void write(const std::string &name, const std::string &text) const
    {
        write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

private:
    QTemporaryDir dir_;
    QString previous_;
};

} // namespace fixtures
