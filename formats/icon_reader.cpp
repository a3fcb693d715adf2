#include "formats/icon_reader.h"

#include "formats/bmp_reader.h"
#include "formats/byte_view.h"
#include "rtl/exceptions.h"

#include <algorithm>
#include <cstddef>
#include <optional>

// An icon file is a directory of images, each a headerless bitmap: a
// BITMAPINFOHEADER whose height counts both the colour (XOR) image and the
// 1-bit AND mask below it, the palette, the XOR rows, then the mask rows,
// all bottom row first. Newer icons may store an entry as PNG instead; we
// have no PNG decoder, so such entries are refused (and passed over when
// choosing the image to show).

namespace formats {
namespace {

[[noreturn]] void invalid()
{
    throw vcl::EInvalidGraphic::invalidIcon();
}

// Every read past the end of the file fails as an invalid icon.
class Bytes : public ByteView {
public:
    explicit Bytes(std::span<const std::uint8_t> data)
        : ByteView(data, invalid)
    {
    }
};

struct Entry {
    std::int64_t offset = 0;
    std::int64_t length = 0;
};

// The image header of one entry, checked against the entry's own bytes.
struct ImageHeader {
    bool png = false;
    std::int64_t width = 0;
    std::int64_t height = 0; // of the picture, without the mask
    int bitCount = 0;
    std::int64_t paletteEntries = 0;
    std::int64_t headerSize = 0;
};

std::vector<Entry> readDirectory(const Bytes &file)
{
    file.require(0, 6);
    // Reserved 0, type 1 (icon; 2 would be a cursor), at least one image.
    if (file.u16(0) != 0 || file.u16(2) != 1)
        invalid();
    const int count = file.u16(4);
    if (count == 0)
        invalid();
    file.require(6, std::int64_t { 16 } * count);
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::int64_t at = 6 + std::int64_t { 16 } * i;
        Entry e;
        e.length = file.u32(at + 8);
        e.offset = file.u32(at + 12);
        if (!file.has(e.offset, e.length))
            invalid();
        entries.push_back(e);
    }
    return entries;
}

ImageHeader readImageHeader(const Bytes &file, const Entry &e)
{
    static constexpr std::uint8_t kPngSignature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    ImageHeader h;
    if (e.length >= 8 && std::equal(kPngSignature, kPngSignature + 8, file.at(e.offset))) {
        h.png = true;
        return h;
    }
    if (e.length < 40)
        invalid();
    const Bytes image(std::span<const std::uint8_t>(file.at(e.offset), static_cast<std::size_t>(e.length)));
    h.headerSize = image.u32(0);
    if (h.headerSize < 40 || h.headerSize > e.length)
        invalid();
    const auto width = static_cast<std::int32_t>(image.u32(4));
    const auto height = static_cast<std::int32_t>(image.u32(8));
    const int planes = image.u16(12);
    h.bitCount = image.u16(14);
    const std::uint32_t compression = image.u32(16);
    const std::uint32_t colorsUsed = image.u32(32);
    // The stored height covers the mask too, so it is even and twice the
    // picture's; bottom-up only.
    if (width <= 0 || height <= 0 || height % 2 != 0 || planes != 1 || compression != 0)
        invalid();
    if (!(h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 24 || h.bitCount == 32))
        invalid();
    h.width = width;
    h.height = height / 2;
    if (h.bitCount <= 8) {
        const std::int64_t maximum = std::int64_t { 1 } << h.bitCount;
        if (colorsUsed > maximum)
            invalid();
        h.paletteEntries = colorsUsed == 0 ? maximum : colorsUsed;
    }
    return h;
}

std::int64_t stride(std::int64_t width, int bitCount)
{
    return (width * bitCount + 31) / 32 * 4;
}

Raster decodeImage(const Bytes &file, const Entry &e, const ImageHeader &h)
{
    if (h.png)
        invalid();
    // An invalid icon rather than out of memory: the size check's own
    // failure would not tell the user it is the icon that is broken.
    try {
        requirePictureWithinLimits(h.width, h.height);
    } catch (const vcl::EOSError &) {
        invalid();
    }

    const auto entry = std::span<const std::uint8_t>(file.at(e.offset), static_cast<std::size_t>(e.length));
    const Bytes image(entry);
    const std::int64_t paletteAt = h.headerSize;
    const std::int64_t xorAt = paletteAt + h.paletteEntries * 4;
    const std::int64_t xorStride = stride(h.width, h.bitCount);
    const std::int64_t andAt = xorAt + xorStride * h.height;
    const std::int64_t andStride = stride(h.width, 1);
    image.require(paletteAt, h.paletteEntries * 4);
    image.require(xorAt, xorStride * h.height);
    // 32-bit images carry their own alpha; some writers leave the mask out.
    const bool hasMask = image.has(andAt, andStride * h.height);
    if (!hasMask && h.bitCount != 32)
        invalid();

    // The header and colours, then the colour rows: a bare bitmap as the
    // bitmap reader reads it.
    Raster out;
    try {
        out = readDib(entry.first(static_cast<std::size_t>(xorAt)), entry.subspan(static_cast<std::size_t>(xorAt)),
            DibKind::IconImage);
    } catch (const vcl::EInvalidGraphic &) {
        invalid();
    } catch (const vcl::EReadError &) {
        invalid();
    }
    const bool anyAlpha = h.bitCount == 32
        && std::any_of(out.pixels.begin(), out.pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; });

    // Old 32-bit icons leave the alpha bytes at zero and rely on the mask;
    // theirs is taken as opaque before the mask is applied.
    if (h.bitCount == 32 && !anyAlpha) {
        for (std::uint32_t &p : out.pixels)
            p |= 0xFF000000u;
    }
    // Where the mask is set the screen shows through. Pixels that would
    // invert the screen (mask set, colour not black) cannot be shown by a
    // picture; they become transparent as well.
    if (hasMask && (h.bitCount != 32 || !anyAlpha)) {
        for (std::int64_t y = 0; y < h.height; ++y) {
            const std::uint8_t *row = image.at(andAt + y * andStride);
            std::uint32_t *dst = out.pixels.data() + (h.height - 1 - y) * h.width;
            for (std::int64_t x = 0; x < h.width; ++x)
                if ((row[x / 8] >> (7 - x % 8)) & 1)
                    dst[x] = 0;
        }
    }
    return out;
}

} // namespace

std::vector<Raster> readIconImages(std::span<const std::uint8_t> bytes)
{
    const Bytes file(bytes);
    std::vector<Raster> images;
    for (const Entry &e : readDirectory(file))
        images.push_back(decodeImage(file, e, readImageHeader(file, e)));
    return images;
}

Raster readIcon(std::span<const std::uint8_t> bytes)
{
    const Bytes file(bytes);
    const std::vector<Entry> entries = readDirectory(file);
    // Choose from the image headers (the directory's sizes and colour counts
    // are often left at zero), then decode the chosen image only. Every
    // header is checked, so a broken entry fails the file whichever is shown.
    std::optional<std::size_t> best;
    ImageHeader bestHeader;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ImageHeader h = readImageHeader(file, entries[i]);
        if (h.png)
            continue;
        const std::int64_t area = h.width * h.height;
        const std::int64_t bestArea = bestHeader.width * bestHeader.height;
        if (!best || area > bestArea || (area == bestArea && h.bitCount > bestHeader.bitCount)) {
            best = i;
            bestHeader = h;
        }
    }
    if (!best)
        invalid(); // nothing but PNG images
    return decodeImage(file, entries[*best], bestHeader);
}

} // namespace formats
