#pragma once

// The data folder as listed once at the start of a check: which file each
// catalogued name reaches by the brochure's rule (the exact name, else the
// one name that differs only in letter case), the names that differ from
// it only in case, and what stands under a name. One listing serves every
// file, so a slow folder (a network share, a USB stick) is read once.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace datacheck {

// What stands in the folder under a name.
enum class Occupant {
    Nothing,
    File, // a regular file (or a link to one)
    Folder,
    Pipe, // a named pipe (FIFO)
    Device, // a character or block device
    Socket,
    BrokenLink, // a symbolic link to nothing
    Other,
};

// A code-page 1251 name as a path the system opens, as the brochure opens
// it.
std::filesystem::path dataPath(const std::string &name);

class FolderListing {
public:
    // Lists the working directory.
    FolderListing();
    // A listing taken elsewhere: the folder's names, code-page 1251.
    explicit FolderListing(std::vector<std::string> names);

    // The name that `name` reaches, as the brochure resolves it; nothing
    // when absent or ambiguous.
    std::optional<std::string> resolved(const std::string &name) const;

    // The other names that differ from `name` only in letter case, sorted.
    std::vector<std::string> caseVariants(const std::string &name) const;

    // What stands under the name `name` reaches (Nothing when it reaches
    // none), and its size when it is a file.
    Occupant occupant(const std::string &name) const;
    std::uint64_t fileSize(const std::string &name) const;

private:
    std::vector<std::string> names_;
};

} // namespace datacheck
