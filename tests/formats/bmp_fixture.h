#pragma once

// Builds small Windows bitmap files byte by byte, so each test states the
// variant it exercises instead of shipping opaque binary fixtures.

#include "tools/imagewrite/image_writer.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace bmptest {

using Bytes = std::vector<std::uint8_t>;

using imagewrite::put16;
using imagewrite::put32;

// One row of pixel bytes, padded to a multiple of four.
inline Bytes row(std::initializer_list<std::uint8_t> bytes)
{
    Bytes r(bytes);
    while (r.size() % 4 != 0)
        r.push_back(0);
    return r;
}

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Bmp {
    std::uint32_t headerSize = 40; // 12 core, 40 info, 52/56, 108 V4, 124 V5
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t colorsUsed = 0;
    std::vector<std::uint32_t> palette; // 0xRRGGBB
    std::vector<std::uint32_t> masks; // written after a 40-byte header, inside longer ones
    Bytes pixels;
    std::uint32_t gap = 0; // bytes between palette and pixels
    std::optional<std::uint32_t> offBits;
    std::optional<std::uint32_t> fileSize;

    Bytes bytes() const
    {
        Bytes info;
        put32(info, headerSize);
        if (headerSize == 12) {
            put16(info, static_cast<std::uint32_t>(width));
            put16(info, static_cast<std::uint32_t>(height));
            put16(info, planes);
            put16(info, bitCount);
        } else {
            put32(info, static_cast<std::uint32_t>(width));
            put32(info, static_cast<std::uint32_t>(height));
            put16(info, planes);
            put16(info, bitCount);
            put32(info, compression);
            put32(info, sizeImage);
            put32(info, 2835);
            put32(info, 2835);
            put32(info, colorsUsed);
            put32(info, 0);
            for (std::uint32_t m : masks)
                put32(info, m);
            if (headerSize > 40)
                info.resize(headerSize);
        }
        for (std::uint32_t c : palette) {
            info.push_back(static_cast<std::uint8_t>(c));
            info.push_back(static_cast<std::uint8_t>(c >> 8));
            info.push_back(static_cast<std::uint8_t>(c >> 16));
            if (headerSize != 12)
                info.push_back(0);
        }
        info.insert(info.end(), gap, 0xEE);

        const std::uint32_t offset = 14 + static_cast<std::uint32_t>(info.size());
        Bytes file;
        file.push_back('B');
        file.push_back('M');
        put32(file, fileSize.value_or(offset + static_cast<std::uint32_t>(pixels.size())));
        put32(file, 0);
        put32(file, offBits.value_or(offset));
        file.insert(file.end(), info.begin(), info.end());
        file.insert(file.end(), pixels.begin(), pixels.end());
        return file;
    }
};

} // namespace bmptest
