#pragma once

// A file that a reader takes in pieces, in the order it needs them, so that
// a large file is never held whole beside what is decoded from it.

#include <cstddef>
#include <cstdint>
#include <span>

namespace formats {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Fills `into` from `offset`; returns the bytes read, fewer only where
    // the file ends. May throw the source's own failures.
    virtual std::size_t read(std::uint64_t offset, std::span<std::uint8_t> into) const = 0;
};

} // namespace formats
