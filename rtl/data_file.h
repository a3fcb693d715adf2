#pragma once

// Reading the brochure's data files. A name is opened exactly as stored,
// read-only, against the working directory; where the file system tells
// letter cases apart and the exact name is absent, a unique match that
// differs only in ASCII letter case is used instead. Nothing is ever
// written.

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

// The whole content of the data file `name`. Fails with EFOpenError
// ("Cannot open file <name>") when it cannot be opened.
std::vector<std::uint8_t> readDataFile(const std::string &name);

// The extension of a file name as written, without its dot; empty when the
// name has none (a dot in a folder name does not count).
std::string fileExtension(std::string_view fileName);

} // namespace vcl
