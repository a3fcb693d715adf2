#include "tools/check/picture_check.h"

#include "toolkit/formats/bmp_reader.h"
#include "toolkit/formats/icon_reader.h"
#include "toolkit/formats/jpeg_reader.h"
#include "toolkit/formats/metafile_reader.h"
#include "toolkit/formats/picture_kind.h"
#include "toolkit/rtl/data_file.h"
#include "toolkit/rtl/exceptions.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace datacheck {

namespace {

constexpr int kScaledSide = 64;

} // namespace

void loadPictureFully(const std::string &fileName)
{
    // The reader is chosen as the brochure's picture chooses it, from the
    // name alone, before the file is touched.
    const std::optional<formats::PictureKind> kind = formats::pictureKindOf(fileName);
    if (!kind)
        throw vcl::EInvalidGraphic::unknownExtension(vcl::fileExtension(fileName));
    switch (*kind) {
    case formats::PictureKind::Bitmap:
        (void)formats::readBitmap(vcl::readDataFile(fileName));
        return;
    case formats::PictureKind::Jpeg: {
        const std::vector<std::uint8_t> bytes = vcl::readDataFile(fileName);
        // The header when loaded, the whole image when first shown. The
        // brochure decodes it at full size, scaling beside the decode; a
        // small target keeps only a few rows in memory, whatever the photo's
        // size, and meets the same failures.
        const formats::JpegHeader header = formats::readJpegHeader(bytes);
        (void)formats::decodeJpegScaled(
            bytes, std::min(header.width, kScaledSide), std::min(header.height, kScaledSide));
        return;
    }
    case formats::PictureKind::Icon:
        (void)formats::readIcon(vcl::readDataFile(fileName));
        return;
    case formats::PictureKind::Metafile:
        (void)formats::readMetafile(vcl::readDataFile(fileName));
        return;
    }
}

} // namespace datacheck
