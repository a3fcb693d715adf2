#pragma once

// Filled by the source that orvento_assetgen writes at build time.

#include <cstddef>
#include <cstdint>

namespace assets::detail {

struct EmbeddedFile {
    const char *name;
    const char *extension;
    const std::uint8_t *bytes;
    std::size_t size;
};

extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

} // namespace assets::detail
