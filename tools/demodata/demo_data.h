#pragma once

// The demo data set: the 86 files that the catalogues name (13 town
// descriptions, 13 coats of arms, 60 photos), generated so that the
// brochure can run without the agency's own pictures and texts.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace demodata {

struct DataFile {
    enum class Kind { Description, Arms, Photo };
    std::string name; // exactly as catalogued
    Kind kind = Kind::Photo;
    int tag = 0; // the town, 1..13
    int photoIndex = -1; // photos only: 0..59, catalogue order
};

// Every data file, in catalogue order: per town its description and arms,
// then the photos. Taken from the catalogues, the one list of the names.
std::vector<DataFile> dataFiles();

// The file's complete content.
std::vector<std::uint8_t> makeFile(const DataFile &file);

struct Report {
    int files = 0;
    std::uint64_t bytes = 0;
    double seconds = 0;
    unsigned threads = 0;
};

// Writes all files into `folder` (created when missing), the photos on
// `threads` threads (0: one per processor). Throws std::runtime_error when
// a file cannot be written.
Report generate(const std::filesystem::path &folder, unsigned threads = 0);

} // namespace demodata
