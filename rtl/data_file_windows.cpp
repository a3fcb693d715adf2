// Reading data files on Windows. Names are code-page 1251 text and become
// UTF-16 through that code page, whatever the machine's own ANSI code page.
// The folder is listed rather than the name opened blindly: on a folder that
// tells letter cases apart (a per-folder setting on Windows, the normal case
// under wine) two names may differ only in case, and then the exact name
// wins and anything else is refused, as on the other platforms. Names are
// compared the way the system compares them (sameWideIgnoringCase).

#include "rtl/data_file.h"
#include "rtl/exceptions.h"
#include "rtl/win32_text.h"

#include <algorithm>

namespace vcl {

namespace {

// Whether two names are one but for letter case, as the system compares
// names: by the case mapping of every letter, Cyrillic too.
bool sameWideIgnoringCase(const std::wstring &a, const std::wstring &b)
{
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// `name` split into its folder ("" or ending in a separator) and its name.
struct FolderAndName {
    std::wstring folder;
    std::wstring name;
};

FolderAndName split(const std::wstring &path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return { std::wstring(), path };
    return { path.substr(0, slash + 1), path.substr(slash + 1) };
}

// The names in `folder` ("" or ending in a separator), "." and ".." left
// out.
std::vector<std::wstring> folderNames(const std::wstring &folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE listing = ::FindFirstFileExW(
        (folder + L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (listing == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(std::move(name));
    } while (::FindNextFileW(listing, &entry));
    ::FindClose(listing);
    return names;
}

// The names in `folder` that are `wanted` but for letter case, and whether
// `wanted` itself is listed.
struct CaseMatches {
    bool exact = false;
    std::vector<std::wstring> others;
};

CaseMatches caseMatches(const std::wstring &folder, const std::wstring &wanted)
{
    CaseMatches matches;
    for (std::wstring &candidate : folderNames(folder)) {
        if (candidate == wanted)
            matches.exact = true;
        else if (sameWideIgnoringCase(candidate, wanted))
            matches.others.push_back(std::move(candidate));
    }
    return matches;
}

// The exact name in its folder, else its one case-insensitive match.
std::optional<std::wstring> resolveWide(const std::wstring &name)
{
    const FolderAndName parts = split(name);
    if (parts.name.empty())
        return std::nullopt;
    const CaseMatches matches = caseMatches(parts.folder, parts.name);
    if (matches.exact)
        return name;
    if (matches.others.size() != 1)
        return std::nullopt; // none, or two that differ only by case: no guessing
    return parts.folder + matches.others.front();
}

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

bool sameNameIgnoringCase(const std::string &a, const std::string &b)
{
    const auto wideA = cp1251ToWide(a);
    const auto wideB = cp1251ToWide(b);
    return wideA && wideB ? sameWideIgnoringCase(*wideA, *wideB) : a == b;
}

std::vector<std::string> caseVariants(const std::string &name)
{
    const auto wide = cp1251ToWide(name);
    if (!wide)
        return {};
    const FolderAndName parts = split(*wide);
    if (parts.name.empty())
        return {};
    std::vector<std::string> variants;
    for (const std::wstring &other : caseMatches(parts.folder, parts.name).others)
        variants.push_back(wideToCp1251(parts.folder + other));
    std::sort(variants.begin(), variants.end());
    return variants;
}

std::vector<std::string> listDataFolder(const std::string &folder)
{
    std::vector<std::string> names;
    const auto wide = cp1251ToWide(folder);
    if (!wide)
        return names;
    std::wstring prefix = *wide;
    if (!prefix.empty() && prefix.back() != L'\\' && prefix.back() != L'/')
        prefix += L'\\';
    for (const std::wstring &name : folderNames(prefix))
        names.push_back(wideToCp1251(name));
    return names;
}

DataFile::DataFile(const std::string &name)
{
    const auto wide = cp1251ToWide(name);
    const auto resolved = wide ? resolveWide(*wide) : std::nullopt;
    if (!resolved)
        throw EFOpenError::forFile(name);

    // Read-only, others may read it at the same time.
    const HANDLE file = ::CreateFileW(resolved->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw EFOpenError::forFile(name);
    handle_ = reinterpret_cast<std::intptr_t>(file);

    // A folder does not open without backup semantics; a device or a pipe
    // does, and is no data file.
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(file);
        throw EFOpenError::forFile(name);
    }
    size_ = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size_ > kMaxDataFileBytes) {
        ::CloseHandle(file);
        throw EOSError::outOfMemory();
    }
}

DataFile::~DataFile()
{
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::size_t DataFile::read(std::uint64_t offset, std::span<std::uint8_t> into) const
{
    std::size_t done = 0;
    while (done < into.size()) {
        // A read at an offset, on a handle opened for plain reads.
        OVERLAPPED at {};
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(into.size() - done, 1u << 24));
        if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), into.data() + done, chunk, &n, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            throw EReadError();
        }
        if (n == 0)
            break; // the file shrank while we read it
        done += n;
    }
    return done;
}

} // namespace vcl
