#pragma once

// What a JPEG's markers say before its first scan, read from the file
// without decoding it: the coding (progressive or arithmetic), the size,
// and the EXIF orientation a camera or phone records. The walk reads only
// the markers' lengths and the few segments it needs, so a huge or hostile
// file costs a few reads.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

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

// The EXIF orientation in an APP1 segment's payload ("Exif\0\0" and a TIFF
// structure); 0 where there is none.
int exifOrientation(std::span<const std::uint8_t> app1);

} // namespace datacheck
