// Reading data files where the system is POSIX.

#include "rtl/data_file.h"
#include "rtl/exceptions.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vcl {

namespace {

bool equalsIgnoringAsciiCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Closes the descriptor whatever way we leave.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::optional<std::string> resolveDataFile(const std::string &name)
{
    namespace fs = std::filesystem;
    if (name.empty())
        return std::nullopt;
    std::error_code ec;
    if (fs::exists(fs::path(name), ec))
        return name;

    const fs::path path(name);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string wanted = path.filename().string();
    std::optional<std::string> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (!equalsIgnoringAsciiCase(candidate, wanted))
            continue;
        if (found)
            return std::nullopt; // two files differ only by case: no guessing
        found = path.has_parent_path() ? (folder / candidate).string() : candidate;
    }
    return found;
}

std::vector<std::uint8_t> readDataFile(const std::string &name)
{
    const auto resolved = resolveDataFile(name);
    if (!resolved)
        throw EFOpenError::forFile(name);

    Fd file;
    file.fd = ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0)
        throw EFOpenError::forFile(name);

    struct stat info { };
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw EFOpenError::forFile(name); // a folder, a pipe or a device is no data file
    if (static_cast<std::uint64_t>(info.st_size) > kMaxDataFileBytes)
        throw EOSError::outOfMemory();

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EReadError();
        if (n == 0)
            break; // the file shrank while we read it
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace vcl
