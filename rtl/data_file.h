#pragma once

// Reading the brochure's data files. A name is opened exactly as stored,
// read-only, against the working directory; where the file system tells
// letter cases apart and the exact name is absent, a unique match that
// differs only in letter case is used instead. Letter case is compared as
// the system compares names: ASCII letters only on POSIX, Windows' own
// comparison (Cyrillic too) on Windows. Nothing is ever written.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// The largest data file any reader takes: a bitmap of 100 million 32-bit
// pixels and its headers. Anything larger is refused from its size before
// a byte is read, as if it could not be held (EOSError, out of memory).
inline constexpr std::uint64_t kMaxDataFileBytes = 401ull * 1000 * 1000;

// The path that `name` resolves to: `name` itself when it exists, else the
// one case-insensitive match in its folder, else nothing (absent or
// ambiguous).
std::optional<std::string> resolveDataFile(const std::string &name);

// Whether two code-page 1251 names are one name but for letter case, as
// resolveDataFile compares them on this platform (true for equal names).
bool sameNameIgnoringCase(const std::string &a, const std::string &b);

// The other names in the folder of `name` that differ from it only in
// letter case, as resolveDataFile sees them, sorted; with the folder
// prefixed as `name` has it.
std::vector<std::string> caseVariants(const std::string &name);

// The names in `folder` ("" for the working directory), code-page 1251,
// listed once: for a caller that looks up many names in one folder, with
// the two rules below against it.
std::vector<std::string> listDataFolder(const std::string &folder);

// caseVariants and resolveDataFile's choice for a bare `name` against
// `listing`, a listing of its folder taken earlier.
std::vector<std::string> caseVariants(const std::vector<std::string> &listing, const std::string &name);
std::optional<std::string> resolveInListing(const std::vector<std::string> &listing, const std::string &name);

// The data file `name`, open for reading in pieces, so that a reader that
// converts it as it comes never holds it whole. Fails with EFOpenError
// ("Cannot open file <name>") when it cannot be opened or is no regular
// file, and with EOSError (out of memory) when it is over kMaxDataFileBytes.
class DataFile {
public:
    explicit DataFile(const std::string &name);
    ~DataFile();
    DataFile(const DataFile &) = delete;
    DataFile &operator=(const DataFile &) = delete;

    // The size when it was opened.
    std::uint64_t size() const { return size_; }
    // Fills `into` from `offset`; returns the bytes read, fewer only where
    // the file ends (it may have shrunk since it was opened). Fails with
    // EReadError.
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> into) const;

private:
    std::intptr_t handle_ = -1; // a descriptor, or a Windows handle
    std::uint64_t size_ = 0;
};

// The whole content of the data file `name`. Fails as DataFile does.
std::vector<std::uint8_t> readDataFile(const std::string &name);

// The extension of a file name as written, without its dot; empty when the
// name has none (a dot in a folder name does not count).
std::string fileExtension(std::string_view fileName);

} // namespace vcl
