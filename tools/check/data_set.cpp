#include "tools/check/data_set.h"

#include "catalogue/catalogue.h"

#include <algorithm>

namespace datacheck {

namespace {

// The first entry with a name wins, so a file shared by two towns is listed once, under the
// earlier one. Names are compared exactly, case included, and empty ones are dropped.
void add(std::vector<DataFile> &files, DataFile file)
{
    const bool known = std::any_of(files.begin(), files.end(), [&](const DataFile &f) { return f.name == file.name; });
    if (!known && !file.name.empty())
        files.push_back(std::move(file));
}

} // namespace

std::vector<DataFile> catalogueFiles()
{
    std::vector<DataFile> files;
    for (int tag = 1; tag <= catalogue::kTownCount; ++tag) {
        const catalogue::TownRecord town = catalogue::builtInTown(tag);
        add(files, { town.descriptionFile, DataFile::Kind::Description, tag, 0, 0, {} });
        add(files, { town.armsFile, DataFile::Kind::Arms, tag, 0, 0, {} });
    }
    for (int tag = 1; tag <= catalogue::kTownCount; ++tag)
        for (const catalogue::TownPhoto &photo : catalogue::builtInPhotos(tag))
            add(files, { photo.fileName, DataFile::Kind::Photo, tag, photo.k, photo.count, photo.caption });
    return files;
}

std::string kindLabel(const DataFile &file)
{
    switch (file.kind) {
    case DataFile::Kind::Description:
        return "description";
    case DataFile::Kind::Arms:
        return "coat of arms";
    case DataFile::Kind::Photo:
        // Photos leave the switch for the numbered label, such as "photo 2 of 5".
        break;
    }
    return "photo " + std::to_string(file.photo) + " of " + std::to_string(file.photoCount);
}

std::string townName(int tag)
{
    return catalogue::builtInTown(tag).nominativeName;
}

} // namespace datacheck
