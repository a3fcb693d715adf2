#include "toolkit/rich_text_pictures.h"

#include "formats/bmp_reader.h"
#include "formats/jpeg_reader.h"
#include "formats/rich_text.h"
#include "rtl/exceptions.h"
#include "toolkit/picture.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vcl {

namespace {

QImage imageOf(const formats::Raster &raster)
{
    QImage image(raster.width, raster.height, raster.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < raster.height; ++y)
        std::memcpy(image.scanLine(y), raster.pixels.data() + static_cast<std::size_t>(y) * raster.width,
            static_cast<std::size_t>(raster.width) * 4);
    return image;
}

std::uint32_t le32(const std::vector<std::uint8_t> &d, std::size_t at)
{
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// A bare device-independent bitmap split where its pixel rows begin: after
// the header, the masks of a 40-byte header's bit fields, and the palette.
QImage decodeDib(const std::vector<std::uint8_t> &data, std::int64_t allowed)
{
    if (data.size() < 40)
        throw std::runtime_error("bitmap header cut short");
    const std::uint32_t header = le32(data, 0);
    if (header < 40 || header > data.size())
        throw std::runtime_error("bitmap header not valid");
    const int bits = data[14] | data[15] << 8;
    const std::uint32_t compression = le32(data, 16);
    std::uint64_t colors = le32(data, 32);
    if (colors == 0 && bits <= 8)
        colors = std::uint64_t { 1 } << bits;
    std::uint64_t offset = header + (header == 40 && (compression == 3 || compression == 6) ? 12 : 0) + colors * 4;
    if (offset > data.size())
        throw std::runtime_error("bitmap palette cut short");
    const std::int64_t width = static_cast<std::int32_t>(le32(data, 4));
    const std::int64_t height = static_cast<std::int32_t>(le32(data, 8));
    if (std::abs(width) * std::abs(height) > allowed)
        throw std::runtime_error("bitmap larger than a picture in the text may be");
    const std::span<const std::uint8_t> all(data);
    return imageOf(formats::readDib(all.first(offset), all.subspan(offset)));
}

QImage decodePng(const std::vector<std::uint8_t> &data, std::int64_t allowed)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data.data()), data.size());
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    if (!size.isValid())
        throw std::runtime_error("PNG data not valid");
    if (std::int64_t { size.width() } * size.height() > allowed)
        throw std::runtime_error("PNG larger than a picture in the text may be");
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(("PNG data not valid: " + reader.errorString()).toStdString());
    return image;
}

// A Windows metafile as RTF holds it, without the placeable header the
// reader asks for: one made from the picture's shown size.
std::vector<std::uint8_t> placeable(const std::vector<std::uint8_t> &data, int widthTwips, int heightTwips)
{
    const std::uint16_t words[10] = { 0xCDD7, 0x9AC6, 0, 0, 0, static_cast<std::uint16_t>(std::max(1, widthTwips)),
        static_cast<std::uint16_t>(std::max(1, heightTwips)), 1440, 0, 0 };
    std::uint16_t sum = 0;
    for (const std::uint16_t w : words)
        sum ^= w;
    std::vector<std::uint8_t> out;
    out.reserve(22 + data.size());
    for (const std::uint16_t w : words) {
        out.push_back(w & 0xFF);
        out.push_back(w >> 8);
    }
    out.push_back(sum & 0xFF);
    out.push_back(sum >> 8);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The whole picture's size in twips, its cropped parts included.
int wholeTwips(int shown, int low, int high)
{
    const int kept = 10000 - low - high;
    return kept > 0 ? static_cast<int>(std::min<long long>(shown * 10000LL / kept, 1 << 20)) : shown;
}

QSize shownSize(int widthTwips, int heightTwips)
{
    return QSize((widthTwips + 7) / 15, (heightTwips + 7) / 15);
}

// What the picture's crop leaves of its decoded image.
QImage cropped(const QImage &image, const formats::Picture::Crop &crop)
{
    if (crop == formats::Picture::Crop {} || image.isNull())
        return image;
    const auto at = [](int length, int part) { return static_cast<int>(std::llround(length * (part / 10000.0))); };
    const int left = at(image.width(), crop.left), right = at(image.width(), crop.right);
    const int top = at(image.height(), crop.top), bottom = at(image.height(), crop.bottom);
    const QRect rest(left, top, std::max(1, image.width() - left - right), std::max(1, image.height() - top - bottom));
    return image.copy(rest & image.rect());
}

// The whole picture decoded, in at most `allowed` pixels.
QImage decodeWhole(const formats::Picture &picture, std::int64_t allowed)
{
    const int widthTwips = wholeTwips(picture.widthTwips, picture.crop.left, picture.crop.right);
    const int heightTwips = wholeTwips(picture.heightTwips, picture.crop.top, picture.crop.bottom);
    const QSize shown = shownSize(widthTwips, heightTwips);
    const auto fits = [&](QSize size) {
        if (std::int64_t { size.width() } * size.height() > allowed)
            throw std::runtime_error("picture larger than a picture in the text may be");
    };
    switch (picture.format) {
    case formats::PictureFormat::Png:
        return decodePng(picture.data, allowed);
    case formats::PictureFormat::Jpeg: {
        const formats::JpegHeader header = formats::readJpegHeader(picture.data);
        // Decoded straight at the shown size where that is smaller.
        if (!shown.isEmpty() && shown.width() < header.width && shown.height() < header.height) {
            fits(shown);
            return imageOf(formats::decodeJpegScaled(picture.data, shown.width(), shown.height()));
        }
        fits(QSize(header.width, header.height));
        return imageOf(formats::decodeJpeg(picture.data));
    }
    case formats::PictureFormat::Dib:
        return decodeDib(picture.data, allowed);
    case formats::PictureFormat::Wmf:
    case formats::PictureFormat::Emf: {
        const bool wmf = picture.format == formats::PictureFormat::Wmf;
        const std::shared_ptr<TGraphic> graphic
            = makeGraphic(wmf ? placeable(picture.data, widthTwips, heightTwips) : picture.data, wmf ? "wmf" : "emf");
        const QSize size = shown.isEmpty() ? QSize(graphic->Width(), graphic->Height()) : shown;
        if (size.isEmpty())
            throw std::runtime_error("metafile of no size");
        fits(size);
        return graphic->scaled(size);
    }
    }
    return {};
}

// The picture decoded, in at most `allowed` pixels, and cropped.
QImage decode(const formats::Picture &picture, std::int64_t allowed)
{
    return cropped(decodeWhole(picture, allowed), picture.crop);
}

} // namespace

std::vector<QImage> decodeRichPictures(formats::RichDocument &content)
{
    std::vector<QImage> images(content.pictures.size());
    std::vector<bool> refused(content.pictures.size());
    for (const formats::RefusedPicture &r : content.refusedPictures)
        if (r.picture && *r.picture < refused.size())
            refused[*r.picture] = true;
    std::int64_t left = kMaxShownPicturePixels;
    for (std::size_t i = 0; i < content.pictures.size(); ++i) {
        if (refused[i])
            continue;
        const formats::Picture &picture = content.pictures[i];
        std::string reason;
        try {
            images[i] = decode(picture, std::min(left, kMaxTextPicturePixels));
            left -= std::int64_t { images[i].width() } * images[i].height();
            if (images[i].isNull())
                reason = "picture the readers cannot decode";
        } catch (const Exception &e) {
            reason = e.Message();
        } catch (const std::exception &e) {
            reason = e.what();
        }
        if (!reason.empty()) {
            images[i] = QImage();
            content.refusedPictures.push_back({ i, std::move(reason) });
        }
    }
    return images;
}

} // namespace vcl
