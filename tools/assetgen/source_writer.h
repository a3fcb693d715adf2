#pragma once

// Writes the C++ source that carries the generated files inside the program
// (the declarations it fills are in assets/embedded_files.h).

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct GeneratedFile {
    std::string name; // asset name, e.g. "RingEllipse"
    std::string extension; // "bmp", "jpg" or "ico"
    std::vector<std::uint8_t> bytes;
};

std::string embeddingSource(const std::vector<GeneratedFile> &files);

} // namespace assetgen
