#pragma once

// The data folder as listed once at the start of a check: which file each
// catalogued name reaches by the brochure's rule (the exact name, else the
// one name that differs only in letter case), and the names that differ
// from it only in case. One listing serves every file, so a slow folder (a
// network share, a USB stick) is read once.

#include <optional>
#include <string>
#include <vector>

namespace datacheck {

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

private:
    std::vector<std::string> names_;
};

} // namespace datacheck
