#include "formats/picture_kind.h"

namespace formats {

std::optional<PictureKind> pictureKindOfExtension(std::string_view extension)
{
    std::string ext(extension);
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    if (ext == "bmp")
        return PictureKind::Bitmap;
    if (ext == "jpg" || ext == "jpeg")
        return PictureKind::Jpeg;
    if (ext == "ico")
        return PictureKind::Icon;
    if (ext == "emf" || ext == "wmf")
        return PictureKind::Metafile;
    return std::nullopt;
}

} // namespace formats
