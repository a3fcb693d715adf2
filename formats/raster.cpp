#include "formats/raster.h"

#include "rtl/exceptions.h"

namespace formats {

void requirePictureWithinLimits(std::int64_t width, std::int64_t height)
{
    if (width < 0 || height < 0 || (height != 0 && width > kMaxPixels / height))
        throw vcl::EOSError::outOfMemory();
}

} // namespace formats
