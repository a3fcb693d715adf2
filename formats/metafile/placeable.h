#pragma once

#include "formats/byte_view.h"
#include "formats/metafile/metafile_reader.h"

namespace formats::metafile {

// Plays a Windows metafile with its placeable header.
Metafile playPlaceable(const ByteView &file);

} // namespace formats::metafile
