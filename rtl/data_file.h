#pragma once

// Reading the brochure's data files. A name is opened exactly as stored,
// read-only, against the working directory; where the file system tells
// letter cases apart and the exact name is absent, a unique match that
// differs only in letter case is used instead. Letter case is compared as
// the system compares names: ASCII letters only on POSIX, Windows' own
// comparison (Cyrillic too) on Windows. Nothing is ever written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// The largest data file read into memory; anything larger is refused as
// if it could not be held (EOSError, out of memory).
inline constexpr std::uint64_t kMaxDataFileBytes = 512ull * 1024 * 1024;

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

// The whole content of the data file `name`. Fails with EFOpenError
// ("Cannot open file <name>") when it cannot be opened.
std::vector<std::uint8_t> readDataFile(const std::string &name);

// The extension of a file name as written, without its dot; empty when the
// name has none (a dot in a folder name does not count).
std::string fileExtension(std::string_view fileName);

} // namespace vcl
