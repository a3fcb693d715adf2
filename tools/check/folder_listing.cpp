#include "tools/check/folder_listing.h"

#include "rtl/data_file.h"

namespace datacheck {

FolderListing::FolderListing()
    : names_(vcl::listDataFolder(""))
{
}

FolderListing::FolderListing(std::vector<std::string> names)
    : names_(std::move(names))
{
}

std::optional<std::string> FolderListing::resolved(const std::string &name) const
{
    return vcl::resolveInListing(names_, name);
}

std::vector<std::string> FolderListing::caseVariants(const std::string &name) const
{
    return vcl::caseVariants(names_, name);
}

} // namespace datacheck
