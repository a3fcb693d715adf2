#pragma once

// What a picture file's header says, read without decoding it: for a JPEG
// its markers before the first scan (the coding, progressive or
// arithmetic, the size, and the EXIF orientation a camera or phone
// records), for a bitmap its size. The JPEG walk reads only the markers'
// lengths and the few segments it needs, so a huge or hostile file costs a
// few reads.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace datacheck {

struct PhotoHeader {
    bool frameFound = false; // a start-of-frame marker before the first scan
    bool progressive = false;
    bool arithmetic = false; // arithmetic-coded, not Huffman-coded
    int width = 0;
    int height = 0;
    // The EXIF orientation (1..8; 1 upright as stored), 0 where none is
    // recorded or it is out of range.
    int orientation = 0;
    std::uint64_t scanOffset = 0; // where the first scan's data begin; 0 if none
};

// Reads the markers of the file `path`.
PhotoHeader readPhotoHeader(const std::filesystem::path &path);

// The width and height a Windows bitmap file's header declares; nothing
// where it is no bitmap.
std::optional<std::pair<int, int>> readBitmapSize(const std::filesystem::path &path);

// The EXIF orientation in an APP1 segment's payload ("Exif\0\0" and a TIFF
// structure); 0 where there is none.
int exifOrientation(std::span<const std::uint8_t> app1);

} // namespace datacheck
