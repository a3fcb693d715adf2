#pragma once

// Checking a data set: the files the brochure's catalogues name, each read
// and loaded by the brochure's own readers, against the working directory.

#include <optional>
#include <string>
#include <vector>

namespace datacheck {

struct DataFile {
    enum class Kind { Description, Picture };
    std::string name; // code-page 1251, exactly as catalogued
    Kind kind = Kind::Picture;
};

// Every file the catalogues name, once each, in catalogue order: per town
// its description and arms, then the photos.
std::vector<DataFile> catalogueFiles();

// What is wrong with `file` in the working directory: the text the
// brochure's error box would show for it (UTF-8, with the period rule), or
// a note that an empty file loads as nothing. Nothing when it loads fine.
std::optional<std::string> checkFile(const DataFile &file);

} // namespace datacheck
