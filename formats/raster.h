#pragma once

// A decoded picture: 32-bit pixels, rows top-down, 0xAARRGGBB in native
// byte order (the layout QImage paints directly as Format_RGB32 or
// Format_ARGB32). Readers return it; widgets only ever receive it.

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace formats {

// Decoded pictures larger than this many pixels are refused before any
// pixel memory is taken: far above any camera photo, well below what the
// machine can hold (400 MB of pixels).
inline constexpr std::int64_t kMaxPixels = 100'000'000;

// Leaves new elements uninitialised: decoders write every pixel anyway, and
// zero-filling a 12-megapixel photo first would cost a pass over 48 MB.
template <typename T> struct DefaultInitAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template <typename U> void construct(U *p) { ::new (static_cast<void *>(p)) U; }
    template <typename U, typename... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

struct Raster {
    int width = 0;
    int height = 0;
    // false: the alpha byte is 0xFF everywhere (opaque picture);
    // true: straight (non-premultiplied) alpha is meaningful (icons).
    bool hasAlpha = false;
    std::vector<std::uint32_t, DefaultInitAllocator<std::uint32_t>> pixels; // width * height

    bool empty() const { return width == 0 || height == 0; }
    std::uint32_t pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Throws EOSError (out of memory) when a picture of this size must not be
// allocated; otherwise does nothing.
void requirePictureWithinLimits(std::int64_t width, std::int64_t height);

} // namespace formats
