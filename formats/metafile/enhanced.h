#pragma once

#include "formats/byte_view.h"
#include "formats/metafile/metafile_reader.h"

namespace formats::metafile {

// Plays an enhanced metafile, `file` cut to the length its header gives.
Metafile playEnhanced(const ByteView &file);

} // namespace formats::metafile
