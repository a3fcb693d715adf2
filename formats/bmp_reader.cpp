#include "formats/bmp_reader.h"

#include "formats/byte_source.h"
#include "formats/byte_view.h"
#include "rtl/exceptions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <limits>
#include <vector>

// Every offset and length below is checked against the file before it is
// read, and sizes are computed in 64 bits after the picture size has been
// accepted, so a hostile header can neither read out of bounds nor make us
// allocate more than width * height pixels.
//
// Pixels that an RLE bitmap skips (delta escapes, rows ended early, an early
// end of bitmap) keep palette colour 0, which is what a zero-filled bitmap
// shows.

namespace formats {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitfields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitfields = 6,
};

[[noreturn]] void invalid()
{
    throw vcl::EInvalidGraphic::invalidBitmap();
}

[[noreturn]] void truncated()
{
    throw vcl::EReadError();
}

// Bounds-checked little-endian access to the whole file. Running past the end
// means the file is shorter than its headers say.
// Every read past the end of the file fails as a truncated file.
class Bytes : public ByteView {
public:
    explicit Bytes(std::span<const std::uint8_t> data)
        : ByteView(data, truncated)
    {
    }
};

// The pixel data as the decoder walks it, front to back: all of it when the
// file is in memory, else a piece of about a megabyte at a time read from
// its source, so that the file is never held whole beside the pixels.
class Bits {
public:
    explicit Bits(std::span<const std::uint8_t> whole)
        : size_(static_cast<std::int64_t>(whole.size()))
        , piece_(whole)
    {
    }
    explicit Bits(const ByteSource &source)
        : source_(&source)
        , size_(static_cast<std::int64_t>(source.size()))
    {
    }

    std::int64_t size() const { return size_; }
    // `length` bytes from `offset`; past the end of the file it fails as a
    // truncated file.
    const std::uint8_t *at(std::int64_t offset, std::int64_t length)
    {
        if (offset < start_ || length > start_ + static_cast<std::int64_t>(piece_.size()) - offset)
            fetch(offset, length);
        return piece_.data() + (offset - start_);
    }
    std::uint8_t u8(std::int64_t offset) { return *at(offset, 1); }

private:
    static constexpr std::int64_t kPiece = 1 << 20;

    void fetch(std::int64_t offset, std::int64_t length)
    {
        if (source_ == nullptr || offset < 0 || length < 0 || offset > size_ || length > size_ - offset)
            truncated();
        buffer_.resize(static_cast<std::size_t>(std::min(std::max(length, kPiece), size_ - offset)));
        const std::size_t got = source_->read(static_cast<std::uint64_t>(offset), buffer_);
        if (got < static_cast<std::size_t>(length))
            truncated(); // the file shrank while we read it
        start_ = offset;
        piece_ = std::span<const std::uint8_t>(buffer_.data(), got);
    }

    const ByteSource *source_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t start_ = 0;
    std::span<const std::uint8_t> piece_;
    std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>> buffer_;
};

// One colour channel of a packed pixel: a contiguous bit mask, scaled to
// 8 bits with rounding so that the full mask gives 255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    static Channel fromMask(std::uint32_t mask)
    {
        Channel c;
        if (mask == 0)
            invalid();
        c.shift = std::countr_zero(mask);
        const std::uint32_t bits = mask >> c.shift;
        if ((bits & (bits + 1)) != 0) // not contiguous
            invalid();
        c.mask = mask;
        c.max = bits;
        return c;
    }
    std::uint32_t value(std::uint32_t pixel) const
    {
        const std::uint64_t v = (pixel & mask) >> shift;
        if (max == 255)
            return static_cast<std::uint32_t>(v);
        return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
    }
};

struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0; // always positive; topDown carries the sign
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t sizeImage = 0;
    std::int64_t paletteOffset = 0;
    std::int64_t paletteEntries = 0;
    int paletteEntrySize = 4;
    std::int64_t bitsOffset = 0;
    std::array<std::uint32_t, 3> masks {};
    bool alphaByte = false; // 32-bit pixels keep their fourth byte as alpha
};

std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The info header at `info` of `src` (the part of a bitmap after the file
// header), with its masks and the size of its colour table. The table may
// run up to `paletteEnd`, where the pixels start.
Header readInfoHeader(const Bytes &src, std::int64_t info, std::int64_t paletteEnd, DibKind kind)
{
    const std::uint32_t headerSize = src.u32(info);

    // 12: OS/2 1.x core header; 16 and 64: OS/2 2.x; 40 and up: Windows
    // (40 info, 52/56 with masks, 108 V4, 124 V5). Icons read any header of
    // 40 bytes or more as an info header.
    const bool core = headerSize == 12;
    const bool os2v2 = headerSize == 16 || headerSize == 64;
    const bool windows = kind == DibKind::IconImage
        ? headerSize >= 40
        : headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124;
    if (!(core || os2v2 || windows))
        invalid();
    src.require(info, headerSize);

    Header h;
    int planes = 0;
    std::uint32_t colorsUsed = 0;
    if (core) {
        h.width = src.u16(info + 4);
        h.height = src.u16(info + 6);
        planes = src.u16(info + 8);
        h.bitCount = src.u16(info + 10);
        h.paletteEntrySize = 3;
    } else {
        h.width = src.i32(info + 4);
        const std::int32_t height = src.i32(info + 8);
        if (height == std::numeric_limits<std::int32_t>::min())
            invalid();
        h.topDown = height < 0;
        h.height = height < 0 ? -static_cast<std::int64_t>(height) : height;
        planes = src.u16(info + 12);
        h.bitCount = src.u16(info + 14);
        if (headerSize >= 40) {
            h.compression = src.u32(info + 16);
            h.sizeImage = src.u32(info + 20);
            colorsUsed = src.u32(info + 32);
        }
    }
    // An icon's height counts its colour image and the mask below it.
    if (kind == DibKind::IconImage) {
        h.height /= 2;
        h.alphaByte = true;
    }
    if (h.width <= 0 || h.height <= 0 || planes != 1)
        invalid();

    // OS/2 2.x reuses 3 and 4 for Huffman 1D and RLE24, which we do not read.
    if (os2v2 && h.compression >= kBitfields)
        invalid();
    switch (h.compression) {
    case kRgb:
        if (core ? !(h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 24)
                 : !(h.bitCount == 1 || h.bitCount == 2 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 16
                     || h.bitCount == 24 || h.bitCount == 32))
            invalid();
        break;
    case kRle8:
    case kRle4:
        if (h.bitCount != (h.compression == kRle8 ? 8 : 4) || h.topDown)
            invalid();
        break;
    case kBitfields:
    case kAlphaBitfields:
        if (h.bitCount != 16 && h.bitCount != 32)
            invalid();
        break;
    default: // JPEG, PNG and anything unknown
        invalid();
    }

    std::int64_t headerEnd = info + headerSize;
    if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
        // A bare 40-byte header is followed by the masks; longer ones hold them.
        if (headerSize == 40)
            headerEnd += h.compression == kAlphaBitfields ? 16 : 12;
        for (int i = 0; i < 3; ++i)
            h.masks[i] = src.u32(info + 40 + 4 * i);
        const std::uint32_t used = h.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        for (int i = 0; i < 3; ++i) {
            Channel::fromMask(h.masks[i]); // zero or broken masks are refused
            if ((h.masks[i] & ~used) != 0)
                invalid();
            for (int j = i + 1; j < 3; ++j)
                if ((h.masks[i] & h.masks[j]) != 0)
                    invalid();
        }
    } else if (h.bitCount == 16) {
        h.masks = { 0x7C00, 0x03E0, 0x001F };
    } else if (h.bitCount == 32) {
        h.masks = { 0x00FF0000, 0x0000FF00, 0x000000FF };
    }

    if (paletteEnd < headerEnd)
        invalid();
    h.paletteOffset = headerEnd;
    if (h.bitCount <= 8) {
        const std::int64_t maximum = std::int64_t { 1 } << h.bitCount;
        if (core) {
            // The core header has no colour count: the palette runs up to the
            // pixels, so a short one is recognised by where they start.
            h.paletteEntries = std::min(maximum, (paletteEnd - headerEnd) / 3);
        } else {
            if (colorsUsed > maximum)
                invalid();
            h.paletteEntries = colorsUsed == 0 ? maximum : colorsUsed;
        }
    }
    return h;
}

Header readHeader(const Bytes &file)
{
    constexpr std::int64_t kFileHeader = 14;
    file.require(0, kFileHeader + 4);
    Header h = readInfoHeader(file, kFileHeader, file.u32(10), DibKind::Picture);
    h.bitsOffset = file.u32(10);
    return h;
}

std::vector<std::uint32_t> readPalette(const Bytes &file, const Header &h)
{
    std::vector<std::uint32_t> palette;
    const std::int64_t length = h.paletteEntries * h.paletteEntrySize;
    file.require(h.paletteOffset, length);
    palette.reserve(static_cast<std::size_t>(h.paletteEntries));
    for (std::int64_t i = 0; i < h.paletteEntries; ++i) {
        const std::uint8_t *p = file.at(h.paletteOffset + i * h.paletteEntrySize);
        palette.push_back(rgb(p[2], p[1], p[0]));
    }
    return palette;
}

std::int64_t rowBytes(const Header &h)
{
    return (h.width * h.bitCount + 31) / 32 * 4;
}

// Checked before the pixels are allocated, so that a small file cannot make
// us take the memory of the large picture it claims to hold.
void requireRows(const Bits &bits, const Header &h)
{
    const std::int64_t available = bits.size() - h.bitsOffset;
    if (available < 0 || h.sizeImage > available)
        truncated();
    // The last row's padding may be missing without losing a pixel.
    const std::int64_t usedBytes = (h.width * h.bitCount + 7) / 8;
    if (rowBytes(h) * (h.height - 1) + usedBytes > available)
        truncated();
}

// Pixels of a row taken at a time: a whole number of bytes at every depth,
// and a small piece of the file even where one row is most of it.
constexpr std::int64_t kRowSpanPixels = 1 << 16;

// Uncompressed rows: 1 to 32 bits a pixel, each row padded to 4 bytes.
void readRows(Bits &bits, const Header &h, const std::vector<std::uint32_t> &palette, Raster &out)
{
    const std::int64_t stride = rowBytes(h);
    const auto colour = [&palette](std::uint32_t index) { return index < palette.size() ? palette[index] : kBlack; };
    Channel r, g, b;
    if (h.bitCount == 16 || h.bitCount == 32) {
        r = Channel::fromMask(h.masks[0]);
        g = Channel::fromMask(h.masks[1]);
        b = Channel::fromMask(h.masks[2]);
    }

    for (std::int64_t y = 0; y < h.height; ++y) {
        const std::int64_t outY = h.topDown ? y : h.height - 1 - y;
        for (std::int64_t first = 0; first < h.width; first += kRowSpanPixels) {
            const std::int64_t count = std::min(kRowSpanPixels, h.width - first);
            const std::int64_t firstByte = first * h.bitCount / 8;
            const std::uint8_t *row
                = bits.at(h.bitsOffset + y * stride + firstByte, ((first + count) * h.bitCount + 7) / 8 - firstByte);
            std::uint32_t *dst = out.pixels.data() + outY * h.width + first;
            switch (h.bitCount) {
            case 1:
            case 2:
            case 4: {
                const int depth = h.bitCount;
                const int perByte = 8 / depth;
                const std::uint32_t mask = (1u << depth) - 1;
                for (std::int64_t x = 0; x < count; ++x) {
                    const int shift = 8 - depth * static_cast<int>(x % perByte + 1);
                    dst[x] = colour((row[x / perByte] >> shift) & mask);
                }
                break;
            }
            case 8:
                for (std::int64_t x = 0; x < count; ++x)
                    dst[x] = colour(row[x]);
                break;
            case 16:
                for (std::int64_t x = 0; x < count; ++x) {
                    const std::uint32_t p = row[2 * x] | (row[2 * x + 1] << 8);
                    dst[x] = rgb(r.value(p), g.value(p), b.value(p));
                }
                break;
            case 24:
                for (std::int64_t x = 0; x < count; ++x)
                    dst[x] = rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            case 32:
                for (std::int64_t x = 0; x < count; ++x) {
                    const std::uint8_t *q = row + 4 * x;
                    const std::uint32_t p = static_cast<std::uint32_t>(q[0]) | (static_cast<std::uint32_t>(q[1]) << 8)
                        | (static_cast<std::uint32_t>(q[2]) << 16) | (static_cast<std::uint32_t>(q[3]) << 24);
                    dst[x] = h.alphaByte ? p : rgb(r.value(p), g.value(p), b.value(p));
                }
                break;
            }
        }
    }
}

// RLE8 and RLE4. Runs may reach into the row's padding, the pixels up to
// the width an uncompressed row would be stored in: ImageMagick and
// GraphicsMagick encode their rows that wide and GIMP ends an odd-width
// RLE4 row with a two-pixel run. Those pixels are dropped, as the common
// decoders drop them. Runs beyond the padding or the picture make the file
// invalid; data that ends before the end-of-bitmap code while rows are
// still missing means the file was cut short.
void readRle(Bits &bits, const Header &h, const std::vector<std::uint32_t> &palette, Raster &out)
{
    std::int64_t end = bits.size();
    if (h.bitsOffset > end)
        truncated();
    if (h.sizeImage != 0 && h.sizeImage < end - h.bitsOffset)
        end = h.bitsOffset + h.sizeImage;

    const bool four = h.compression == kRle4;
    const std::int64_t storedWidth = rowBytes(h) * 8 / h.bitCount;
    const auto colour = [&palette](std::uint32_t index) { return index < palette.size() ? palette[index] : kBlack; };
    std::fill(out.pixels.begin(), out.pixels.end(), palette.empty() ? kBlack : palette[0]);

    std::int64_t pos = h.bitsOffset;
    std::int64_t x = 0;
    std::int64_t y = 0; // from the bottom row up
    const auto next = [&]() -> std::uint8_t {
        if (pos >= end)
            truncated();
        return bits.u8(pos++);
    };
    const auto put = [&](std::uint32_t index) {
        if (x >= storedWidth || y >= h.height)
            invalid();
        if (x < h.width)
            out.pixels[static_cast<std::size_t>((h.height - 1 - y) * h.width + x)] = colour(index);
        ++x;
    };

    while (y < h.height) {
        if (pos >= end) {
            // Some writers leave out the final end-of-line/end-of-bitmap pair
            // once every row is there.
            if (y == h.height - 1 && x >= h.width)
                break;
            truncated();
        }
        const std::uint8_t count = next();
        const std::uint8_t value = next();
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return;
        case 2: { // delta
            const std::uint8_t dx = next();
            const std::uint8_t dy = next();
            x += dx;
            y += dy;
            if (x > h.width || y > h.height)
                invalid();
            break;
        }
        default: { // absolute run, padded to a 16-bit boundary
            const int n = value;
            const int dataBytes = four ? (n + 1) / 2 : n;
            std::uint8_t byte = 0;
            for (int i = 0; i < n; ++i) {
                if (four) {
                    if (i % 2 == 0)
                        byte = next();
                    put(i % 2 == 0 ? byte >> 4 : byte & 0x0F);
                } else {
                    put(next());
                }
            }
            if (dataBytes % 2 != 0)
                next();
            break;
        }
        }
    }
}

// The palette and the pixels, once the header is read; for a bitmap file
// both come from the file, for a bare one from its two parts.
Raster decode(const Header &h, const Bytes &paletteSource, Bits &bits)
{
    const std::vector<std::uint32_t> palette = readPalette(paletteSource, h);
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    if (!rle)
        requireRows(bits, h);

    Raster out;
    out.width = static_cast<int>(h.width);
    out.height = static_cast<int>(h.height);
    out.hasAlpha = h.alphaByte;
    out.pixels.resize(static_cast<std::size_t>(h.width * h.height));
    if (rle)
        readRle(bits, h, palette, out);
    else
        readRows(bits, h, palette, out);
    return out;
}

// A bitmap file whose headers and colour table are in `head` (the whole
// file, or the part of it that holds them) and its pixels in `bits`.
Raster readBitmapFile(std::span<const std::uint8_t> head, Bits &bits)
{
    if (head.empty())
        return {};
    const Bytes file(head);
    if (head[0] != 'B' || (head.size() >= 2 && head[1] != 'M'))
        invalid();

    const Header h = readHeader(file);
    requirePictureWithinLimits(h.width, h.height);
    // The declared file size is not trusted either way: writers get it wrong
    // in both directions, and a file is cut short only where its palette or
    // pixels are missing, which decoding finds.
    return decode(h, file, bits);
}

} // namespace

Raster readBitmap(std::span<const std::uint8_t> bytes)
{
    Bits bits(bytes);
    return readBitmapFile(bytes, bits);
}

Raster readBitmap(const ByteSource &source)
{
    // The headers and the colour table end within the file's first 1,178
    // bytes: the file header (14), the largest info header (124) and its
    // masks (16), and 256 colours of 4 bytes.
    constexpr std::uint64_t kHeadBytes = 2048;
    std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min(source.size(), kHeadBytes)));
    head.resize(source.read(0, head));
    Bits bits(source);
    return readBitmapFile(head, bits);
}

Raster readDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits, DibKind kind)
{
    const Bytes header(info);
    const Header h = readInfoHeader(header, 0, header.size(), kind);
    requirePictureWithinLimits(h.width, h.height);
    Bits pixels(bits);
    return decode(h, header, pixels);
}

} // namespace formats
