#include "formats/metafile/metafile_reader.h"

#include "formats/metafile/enhanced.h"
#include "formats/metafile/placeable.h"
#include "formats/metafile/player.h"
#include "rtl/exceptions.h"

// Every field is read through a view that checks it lies inside its record,
// and every count is checked against the bytes that would hold its items
// before anything is taken for them, so a hostile file can neither read out
// of bounds nor make us allocate more than its own size suggests. The
// records are played in one pass with no recursion; the limits in the header
// bound the work. The shared drawing state is in player.cpp, each format's
// records in enhanced.cpp and placeable.cpp.

namespace formats {

Metafile readMetafile(std::span<const std::uint8_t> bytes)
{
    const ByteView all = metafile::viewOf(bytes);
    // An enhanced metafile opens with its header record and the " EMF"
    // signature; the header gives the file's length.
    if (all.size() >= 44 && all.u32(0) == 1 && all.u32(40) == 0x464D4520) {
        const std::uint32_t headerSize = all.u32(4);
        if (!all.has(0, 52))
            metafile::invalid();
        const std::uint32_t length = all.u32(48);
        if (length > all.size())
            throw vcl::EReadError();
        if (headerSize < 88 || headerSize > length)
            metafile::invalid();
        return metafile::playEnhanced(all.view(0, length));
    }
    // A Windows metafile is shown only with its placeable header, which
    // gives its size.
    if (all.size() >= 4 && all.u32(0) == 0x9AC6CDD7) {
        if (all.size() < 22)
            throw vcl::EReadError();
        return metafile::playPlaceable(all);
    }
    metafile::invalid();
}

} // namespace formats
