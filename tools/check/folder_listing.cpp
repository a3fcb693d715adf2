#include "tools/check/folder_listing.h"

#include "rtl/data_file.h"
#include "rtl/text.h"

#include <filesystem>

namespace datacheck {

namespace fs = std::filesystem;

// Bytes on POSIX, through UTF-8 on Windows.
fs::path dataPath(const std::string &name)
{
#ifdef _WIN32
    const std::string utf8 = vcl::cp1251ToUtf8(name);
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return fs::path(name);
#endif
}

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

Occupant FolderListing::occupant(const std::string &name) const
{
    const std::optional<std::string> found = resolved(name);
    if (!found)
        return Occupant::Nothing;
    std::error_code ec;
    const fs::file_status status = fs::status(dataPath(*found), ec);
    switch (status.type()) {
    case fs::file_type::regular:
        return Occupant::File;
    case fs::file_type::directory:
        return Occupant::Folder;
    case fs::file_type::fifo:
        return Occupant::Pipe;
    case fs::file_type::character:
    case fs::file_type::block:
        return Occupant::Device;
    case fs::file_type::socket:
        return Occupant::Socket;
    case fs::file_type::not_found:
        return fs::is_symlink(fs::symlink_status(dataPath(*found), ec)) ? Occupant::BrokenLink : Occupant::Nothing;
    default:
        return Occupant::Other;
    }
}

std::uint64_t FolderListing::fileSize(const std::string &name) const
{
    const std::optional<std::string> found = resolved(name);
    std::error_code ec;
    const std::uintmax_t size = found ? fs::file_size(dataPath(*found), ec) : 0;
    return ec ? 0 : size;
}

} // namespace datacheck
