#pragma once

// Builds small metafiles record by record, so each test states what its
// picture draws instead of shipping opaque binary fixtures.

#include "tools/imagewrite/image_writer.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace mftest {

using Bytes = std::vector<std::uint8_t>;

using imagewrite::put16;
using imagewrite::put32;

inline void set32(Bytes &b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// 0xRRGGBB as a COLORREF.
inline std::uint32_t colorRef(std::uint32_t rgb)
{
    return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

// A bottom-up 24-bit DIB (header and pixels) of `w` x `h`; `rgb` lists the
// pixels top row first.
inline Bytes dib24(int w, int h, const std::vector<std::uint32_t> &rgb, Bytes *headerOnly = nullptr)
{
    Bytes header;
    put32(header, 40);
    put32(header, static_cast<std::uint32_t>(w));
    put32(header, static_cast<std::uint32_t>(h));
    put16(header, 1);
    put16(header, 24);
    for (int i = 0; i < 6; ++i)
        put32(header, 0);
    Bytes bits;
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = rgb[static_cast<std::size_t>(y * w + x)];
            bits.push_back(static_cast<std::uint8_t>(c));
            bits.push_back(static_cast<std::uint8_t>(c >> 8));
            bits.push_back(static_cast<std::uint8_t>(c >> 16));
        }
        while (bits.size() % 4 != 0)
            bits.push_back(0);
    }
    if (headerOnly) {
        *headerOnly = header;
        return bits;
    }
    header.insert(header.end(), bits.begin(), bits.end());
    return header;
}

// An enhanced metafile `w` x `h` pixels at 96 per inch (its frame in
// hundredths of a millimetre, a reference device of 96 per inch too).
class Emf {
public:
    Emf(int w, int h)
        : w_(w)
        , h_(h)
    {
    }

    // Parameters as 32-bit words after the type and size.
    Emf &record(std::uint32_t type, std::initializer_list<std::int64_t> words)
    {
        Bytes p;
        for (std::int64_t v : words)
            put32(p, static_cast<std::uint32_t>(v));
        return raw(type, p);
    }
    Emf &raw(std::uint32_t type, const Bytes &params)
    {
        put32(body_, type);
        put32(body_, static_cast<std::uint32_t>(8 + params.size()));
        body_.insert(body_.end(), params.begin(), params.end());
        ++records_;
        return *this;
    }

    // Common records.
    Emf &brush(std::uint32_t index, std::uint32_t style, std::uint32_t rgb)
    {
        return record(39, { index, style, colorRef(rgb), 0 });
    }
    Emf &pen(std::uint32_t index, std::uint32_t style, std::int32_t width, std::uint32_t rgb)
    {
        return record(38, { index, style, width, 0, colorRef(rgb) });
    }
    Emf &select(std::uint32_t index) { return record(37, { index }); }
    Emf &nullPen() { return select(0x80000008u); }
    Emf &rectangle(int l, int t, int r, int b) { return record(43, { l, t, r, b }); }
    Emf &ellipse(int l, int t, int r, int b) { return record(42, { l, t, r, b }); }
    // POLYLINE16 / POLYGON16 / POLYBEZIER16: bounds, count, 16-bit points.
    Emf &poly16(std::uint32_t type, const std::vector<std::pair<int, int>> &pts)
    {
        Bytes p;
        for (int i = 0; i < 4; ++i)
            put32(p, 0);
        put32(p, static_cast<std::uint32_t>(pts.size()));
        for (auto [x, y] : pts) {
            put16(p, static_cast<std::uint32_t>(x));
            put16(p, static_cast<std::uint32_t>(y));
        }
        while (p.size() % 4 != 0)
            p.push_back(0);
        return raw(type, p);
    }
    // EXTCREATEFONTINDIRECTW with a LOGFONTW.
    Emf &font(std::uint32_t index, int height, int weight, bool italic, const std::u16string &face)
    {
        Bytes p;
        put32(p, index);
        put32(p, static_cast<std::uint32_t>(height));
        put32(p, 0);
        put32(p, 0);
        put32(p, 0);
        put32(p, static_cast<std::uint32_t>(weight));
        p.push_back(italic ? 1 : 0);
        p.push_back(0);
        p.push_back(0);
        p.push_back(204); // Cyrillic
        for (int i = 0; i < 4; ++i)
            p.push_back(0);
        for (std::size_t i = 0; i < 32; ++i)
            put16(p, i < face.size() ? face[i] : 0);
        return raw(82, p);
    }
    // EXTTEXTOUTW at (x, y).
    Emf &text(int x, int y, const std::u16string &s)
    {
        Bytes p;
        for (int i = 0; i < 4; ++i)
            put32(p, 0); // bounds
        put32(p, 1); // compatible graphics mode
        put32(p, 0);
        put32(p, 0);
        put32(p, static_cast<std::uint32_t>(x));
        put32(p, static_cast<std::uint32_t>(y));
        put32(p, static_cast<std::uint32_t>(s.size()));
        put32(p, 76); // the string follows the fixed part
        put32(p, 0); // options
        for (int i = 0; i < 4; ++i)
            put32(p, 0); // rectangle
        put32(p, 0); // no spacing array
        for (char16_t c : s)
            put16(p, c);
        while (p.size() % 4 != 0)
            p.push_back(0);
        return raw(84, p);
    }
    // STRETCHDIBITS of a whole DIB onto (x, y, cx, cy).
    Emf &stretchDib(int x, int y, int cx, int cy, int dibW, int dibH, const std::vector<std::uint32_t> &rgb)
    {
        Bytes header;
        const Bytes bits = dib24(dibW, dibH, rgb, &header);
        Bytes p;
        for (int i = 0; i < 4; ++i)
            put32(p, 0);
        for (int v : { x, y, 0, 0, dibW, dibH })
            put32(p, static_cast<std::uint32_t>(v));
        put32(p, 80); // header right after the fixed part
        put32(p, static_cast<std::uint32_t>(header.size()));
        put32(p, static_cast<std::uint32_t>(80 + header.size()));
        put32(p, static_cast<std::uint32_t>(bits.size()));
        put32(p, 0); // RGB colours
        put32(p, 0x00CC0020); // copy
        put32(p, static_cast<std::uint32_t>(cx));
        put32(p, static_cast<std::uint32_t>(cy));
        p.insert(p.end(), header.begin(), header.end());
        p.insert(p.end(), bits.begin(), bits.end());
        return raw(81, p);
    }

    Bytes bytes(bool withEof = true) const
    {
        Bytes b;
        put32(b, 1);
        put32(b, 88);
        for (int v : { 0, 0, w_ - 1, h_ - 1 })
            put32(b, static_cast<std::uint32_t>(v));
        for (int v : { 0, 0, w_ * 2540 / 96, h_ * 2540 / 96 })
            put32(b, static_cast<std::uint32_t>(v));
        put32(b, 0x464D4520); // " EMF"
        put32(b, 0x10000);
        put32(b, 0); // length, set below
        put32(b, 0); // records, set below
        put16(b, handles);
        put16(b, 0);
        put32(b, 0);
        put32(b, 0);
        put32(b, 0);
        for (int v : { 960, 960, 254, 254 }) // 96 pixels per inch
            put32(b, static_cast<std::uint32_t>(v));
        b.insert(b.end(), body_.begin(), body_.end());
        if (withEof)
            for (std::uint32_t v : { 14u, 20u, 0u, 16u, 20u })
                put32(b, v);
        set32(b, 48, static_cast<std::uint32_t>(b.size()));
        set32(b, 52, static_cast<std::uint32_t>(records_ + 2));
        return b;
    }

    std::uint16_t handles = 8;

private:
    int w_;
    int h_;
    Bytes body_;
    std::size_t records_ = 0;
};

// A placeable Windows metafile with bounding box (0, 0, right, bottom) in
// units of 1/inch.
class Wmf {
public:
    Wmf(int right, int bottom, int inch)
        : right_(right)
        , bottom_(bottom)
        , inch_(inch)
    {
    }

    Wmf &record(std::uint16_t function, std::initializer_list<std::int32_t> words)
    {
        Bytes p;
        for (std::int32_t v : words)
            put16(p, static_cast<std::uint32_t>(v));
        return raw(function, p);
    }
    Wmf &raw(std::uint16_t function, Bytes params)
    {
        if (params.size() % 2 != 0)
            params.push_back(0);
        put32(body_, static_cast<std::uint32_t>(3 + params.size() / 2));
        put16(body_, function);
        body_.insert(body_.end(), params.begin(), params.end());
        return *this;
    }

    Wmf &brush(std::uint16_t style, std::uint32_t rgb)
    {
        const std::uint32_t c = colorRef(rgb);
        return record(0x02FC, { style, std::int32_t(c & 0xFFFF), std::int32_t(c >> 16), 0 });
    }
    Wmf &pen(std::uint16_t style, int width, std::uint32_t rgb)
    {
        const std::uint32_t c = colorRef(rgb);
        return record(0x02FA, { style, width, 0, std::int32_t(c & 0xFFFF), std::int32_t(c >> 16) });
    }
    Wmf &select(int index) { return record(0x012D, { index }); }
    Wmf &rectangle(int l, int t, int r, int b) { return record(0x041B, { b, r, t, l }); }
    // CREATEFONTINDIRECT with a face in code page 1251.
    Wmf &font(int height, int weight, bool italic, const std::string &face)
    {
        Bytes p;
        for (int v : { height, 0, 0, 0, weight })
            put16(p, static_cast<std::uint32_t>(v));
        p.push_back(italic ? 1 : 0);
        for (int i = 0; i < 7; ++i)
            p.push_back(i == 2 ? 204 : 0);
        for (std::size_t i = 0; i < 32; ++i)
            p.push_back(i < face.size() ? static_cast<std::uint8_t>(face[i]) : 0);
        return raw(0x02FB, p);
    }
    // EXTTEXTOUT of code-page 1251 text at (x, y).
    Wmf &text(int x, int y, const std::string &cp1251)
    {
        Bytes p;
        put16(p, static_cast<std::uint32_t>(y));
        put16(p, static_cast<std::uint32_t>(x));
        put16(p, static_cast<std::uint32_t>(cp1251.size()));
        put16(p, 0);
        p.insert(p.end(), cp1251.begin(), cp1251.end());
        return raw(0x0A32, p);
    }
    // STRETCHDIB of a whole DIB onto (x, y, cx, cy).
    Wmf &stretchDib(int x, int y, int cx, int cy, int dibW, int dibH, const std::vector<std::uint32_t> &rgb)
    {
        Bytes p;
        put32(p, 0x00CC0020);
        put16(p, 0);
        for (int v : { dibH, dibW, 0, 0, cy, cx, y, x })
            put16(p, static_cast<std::uint32_t>(v));
        const Bytes d = dib24(dibW, dibH, rgb);
        p.insert(p.end(), d.begin(), d.end());
        return raw(0x0F43, p);
    }

    Bytes bytes(bool placeable = true) const
    {
        Bytes b;
        if (placeable) {
            put32(b, 0x9AC6CDD7);
            put16(b, 0);
            for (int v : { 0, 0, right_, bottom_, inch_ })
                put16(b, static_cast<std::uint32_t>(v));
            put32(b, 0);
            std::uint16_t sum = 0;
            for (std::size_t i = 0; i < 20; i += 2)
                sum ^= static_cast<std::uint16_t>(b[i] | b[i + 1] << 8);
            put16(b, sum);
        }
        const std::size_t start = b.size();
        put16(b, 1);
        put16(b, 9);
        put16(b, 0x0300);
        put32(b, 0); // size in words, set below
        put16(b, objects);
        put32(b, 0);
        put16(b, 0);
        b.insert(b.end(), body_.begin(), body_.end());
        put32(b, 3);
        put16(b, 0);
        set32(b, start + 6, static_cast<std::uint32_t>((b.size() - start) / 2));
        return b;
    }

    std::uint16_t objects = 8;

private:
    int right_;
    int bottom_;
    int inch_;
    Bytes body_;
};

} // namespace mftest
