// Reading data files where the system is POSIX.

#include "rtl/data_file.h"
#include "rtl/exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {

namespace {

namespace fs = std::filesystem;

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The names in `folder` that are `wanted` but for letter case, `wanted`
// itself among them where it is listed.
std::vector<std::string> caseMatches(const fs::path &folder, const std::string &wanted)
{
    std::vector<std::string> found;
    for (std::string &candidate : listDataFolder(folder.string()))
        if (sameNameIgnoringCase(candidate, wanted))
            found.push_back(std::move(candidate));
    return found;
}

fs::path folderOf(const fs::path &path)
{
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// A name found in the folder of `path`, written as `path` writes its folder.
std::string inFolderOf(const fs::path &path, const std::string &found)
{
    return path.has_parent_path() ? (path.parent_path() / found).string() : found;
}

} // namespace

bool sameNameIgnoringCase(const std::string &a, const std::string &b)
{
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::optional<std::string> resolveDataFile(const std::string &name)
{
    if (name.empty())
        return std::nullopt;
    std::error_code ec;
    if (fs::exists(fs::path(name), ec))
        return name;

    const fs::path path(name);
    const std::vector<std::string> matches = caseMatches(folderOf(path), path.filename().string());
    if (matches.size() != 1)
        return std::nullopt; // none, or two that differ only by case: no guessing
    return inFolderOf(path, matches.front());
}

std::vector<std::string> listDataFolder(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end; !ec && it != end;
         it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

std::vector<std::string> caseVariants(const std::string &name)
{
    if (name.empty())
        return {};
    const fs::path path(name);
    std::vector<std::string> variants;
    for (const std::string &match : caseVariants(listDataFolder(folderOf(path).string()), path.filename().string()))
        variants.push_back(inFolderOf(path, match));
    return variants;
}

DataFile::DataFile(const std::string &name)
{
    const auto resolved = resolveDataFile(name);
    if (!resolved)
        throw EFOpenError::forFile(name);
    const int fd = ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw EFOpenError::forFile(name);
    handle_ = fd;

    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw EFOpenError::forFile(name); // a folder, a pipe or a device is no data file
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    if (size_ > kMaxDataFileBytes) {
        ::close(fd);
        throw EOSError::outOfMemory();
    }
}

DataFile::~DataFile()
{
    ::close(static_cast<int>(handle_));
}

std::size_t DataFile::read(std::uint64_t offset, std::span<std::uint8_t> into) const
{
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t n = ::pread(
            static_cast<int>(handle_), into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EReadError();
        if (n == 0)
            break; // the file shrank while we read it
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace vcl
