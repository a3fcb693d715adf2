#pragma once

// Bounds-checked little-endian reading of a whole file in memory, as the
// Windows picture formats store their numbers. Reading past the end calls
// the reader's own failure (a truncated file means different things to
// different formats), which must not return.

#include <bit>
#include <cstdint>
#include <span>

namespace formats {

class ByteView {
public:
    using Failure = void (*)();

    ByteView(std::span<const std::uint8_t> data, Failure pastTheEnd)
        : data_(data)
        , pastTheEnd_(pastTheEnd)
    {
    }

    std::int64_t size() const { return static_cast<std::int64_t>(data_.size()); }
    bool has(std::int64_t offset, std::int64_t length) const
    {
        return offset >= 0 && length >= 0 && offset <= size() && length <= size() - offset;
    }
    void require(std::int64_t offset, std::int64_t length) const
    {
        if (!has(offset, length)) {
            pastTheEnd_();
            __builtin_unreachable();
        }
    }
    std::uint8_t u8(std::int64_t offset) const
    {
        require(offset, 1);
        return data_[static_cast<std::size_t>(offset)];
    }
    std::uint16_t u16(std::int64_t offset) const
    {
        require(offset, 2);
        const auto *p = data_.data() + offset;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t u32(std::int64_t offset) const
    {
        require(offset, 4);
        const auto *p = data_.data() + offset;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
            | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::int16_t i16(std::int64_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
    std::int32_t i32(std::int64_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    float f32(std::int64_t offset) const { return std::bit_cast<float>(u32(offset)); }
    // `length` bytes from `offset`, as bytes or as a view of their own that
    // fails the same way.
    std::span<const std::uint8_t> bytes(std::int64_t offset, std::int64_t length) const
    {
        require(offset, length);
        return data_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    }
    ByteView view(std::int64_t offset, std::int64_t length) const
    {
        return ByteView(bytes(offset, length), pastTheEnd_);
    }
    const std::uint8_t *at(std::int64_t offset) const { return data_.data() + offset; }

private:
    std::span<const std::uint8_t> data_;
    Failure pastTheEnd_;
};

} // namespace formats
