// Reading data files on Windows. Names are code-page 1251 text and become
// UTF-16 through that code page, whatever the machine's own ANSI code page.
// The folder is listed rather than the name opened blindly: on a folder that
// tells letter cases apart (a per-folder setting on Windows, the normal case
// under wine) two names may differ only in case, and then the exact name
// wins and anything else is refused, as on the other platforms. Names are
// compared the way the system compares them.

#include "rtl/data_file.h"
#include "rtl/exceptions.h"
#include "rtl/win32_text.h"

#include <algorithm>

namespace vcl {

namespace {

// The exact name in its folder, else its one case-insensitive match.
std::optional<std::wstring> resolveWide(const std::wstring &name)
{
    if (name.empty())
        return std::nullopt;
    const std::size_t slash = name.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : name.substr(0, slash + 1);
    const std::wstring wanted = slash == std::wstring::npos ? name : name.substr(slash + 1);
    if (wanted.empty())
        return std::nullopt;

    WIN32_FIND_DATAW entry;
    HANDLE listing = ::FindFirstFileExW(
        (folder + L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (listing == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<std::wstring> found;
    bool ambiguous = false;
    bool exact = false;
    do {
        const std::wstring candidate = entry.cFileName;
        if (candidate == wanted) {
            exact = true;
            break;
        }
        if (::CompareStringOrdinal(candidate.c_str(), -1, wanted.c_str(), -1, TRUE) != CSTR_EQUAL)
            continue;
        if (found)
            ambiguous = true; // two files differ only by case: no guessing
        found = candidate;
    } while (::FindNextFileW(listing, &entry));
    ::FindClose(listing);

    if (exact)
        return name;
    if (!found || ambiguous)
        return std::nullopt;
    return folder + *found;
}

// Closes the handle whatever way we leave.
struct Handle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~Handle()
    {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
};

} // namespace

std::optional<std::string> resolveDataFile(const std::string &name)
{
    const auto wide = cp1251ToWide(name);
    if (!wide)
        return std::nullopt;
    const auto resolved = resolveWide(*wide);
    if (!resolved)
        return std::nullopt;
    return wideToCp1251(*resolved);
}

std::vector<std::uint8_t> readDataFile(const std::string &name)
{
    const auto wide = cp1251ToWide(name);
    const auto resolved = wide ? resolveWide(*wide) : std::nullopt;
    if (!resolved)
        throw EFOpenError::forFile(name);

    // Read-only, others may read it at the same time.
    Handle file;
    file.handle = ::CreateFileW(resolved->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file.handle == INVALID_HANDLE_VALUE)
        throw EFOpenError::forFile(name);

    // A folder does not open without backup semantics; a device or a pipe
    // does, and is no data file.
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(file.handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.handle, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw EFOpenError::forFile(name);
    const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > kMaxDataFileBytes)
        throw EOSError::outOfMemory();

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
        if (!::ReadFile(file.handle, bytes.data() + done, chunk, &n, nullptr))
            throw EReadError();
        if (n == 0)
            break; // the file shrank while we read it
        done += n;
    }
    bytes.resize(done);
    return bytes;
}

} // namespace vcl
