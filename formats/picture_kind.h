#pragma once

// Which picture reader a file takes, as a picture control decides it: from
// the file name's extension alone, compared without letter case, before the
// file is touched.

#include "rtl/data_file.h"

#include <optional>
#include <string_view>

namespace formats {

enum class PictureKind { Bitmap, Jpeg, Icon, Metafile };

// "bmp"; "jpg", "jpeg"; "ico"; "emf", "wmf". Nothing for any other.
std::optional<PictureKind> pictureKindOfExtension(std::string_view extension);

inline std::optional<PictureKind> pictureKindOf(std::string_view fileName)
{
    return pictureKindOfExtension(vcl::fileExtension(fileName));
}

} // namespace formats
