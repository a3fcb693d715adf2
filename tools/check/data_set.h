#pragma once

// The brochure's data set as its catalogues name it: every file once, with
// the town it belongs to and, for a photo, its place in the slideshow.

#include <string>
#include <vector>

namespace datacheck {

struct DataFile {
    enum class Kind { Description, Arms, Photo };
    std::string name; // code-page 1251, exactly as catalogued
    Kind kind = Kind::Photo;
    int town = 0; // tag 1..catalogue::kTownCount
    int photo = 0; // k, for photos
    int photoCount = 0; // N, for photos
    std::string caption; // cp1251, for photos
};

// Every file the catalogues name, once each, in catalogue order: per town
// its description and arms, then the photos.
std::vector<DataFile> catalogueFiles();

// "description", "coat of arms" or "photo 2 of 10".
std::string kindLabel(const DataFile &file);

// The nominative name of town `tag`, cp1251.
std::string townName(int tag);

} // namespace datacheck
