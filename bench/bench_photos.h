#pragma once

// The photos the benchmark times: camera-sized baseline JPEGs painted by
// the demo data set's scene painter (distinct views, deterministic), made
// once and cached in a temporary folder, and a working folder in which a
// town's catalogued photo names point at them in any order.

#include <QTemporaryDir>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct PhotoSet {
    int width = 0;
    int height = 0;
    std::vector<std::string> paths; // the cached files
    std::vector<std::vector<std::uint8_t>> bytes; // their content, for the bare decode
};

// `count` distinct baseline photos of width x height (quality 85, 4:2:0),
// made on all processors when not cached yet. `seed` keeps sets apart.
PhotoSet cameraPhotos(int width, int height, int count, int seed);

// A working folder holding the demo descriptions and arms; while it lives
// it is the current directory.
class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder &) = delete;
    DataFolder &operator=(const DataFolder &) = delete;

    // Photo k (1..N) of town `tag` becomes photos.paths[(offset + k - 1) % size].
    void arrange(int tag, const PhotoSet &photos, int offset) const;
    // The town's description becomes the file at `path`; an empty path
    // puts the demo's back.
    void useDescription(int tag, const std::string &path) const;
    // How many photos the town shows.
    static int photoCount(int tag);

private:
    QTemporaryDir dir_;
    std::string previous_;
};

} // namespace bench
