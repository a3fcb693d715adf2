#include "picture_check.h"

#include "formats/bmp_reader.h"
#include "formats/icon_reader.h"
#include "formats/jpeg_reader.h"
#include "rtl/data_file.h"
#include "rtl/exceptions.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace datacheck {

namespace {

constexpr int kScaledSide = 64;

// The brochure's picture (TPicture::LoadFromFile) chooses the reader from the
// lower-cased extension before it touches the file; this mirrors that rule
// without Qt. The catalogues name only .bmp and .jpg files, so metafiles,
// which the brochure accepts by name, never reach it.
std::string lowerExtension(const std::string &fileName)
{
    const auto dot = fileName.find_last_of('.');
    const auto slash = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = fileName.substr(dot + 1);
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return ext;
}

} // namespace

void loadPictureFully(const std::string &fileName)
{
    const std::string ext = lowerExtension(fileName);
    if (ext == "bmp") {
        (void)formats::readBitmap(vcl::readDataFile(fileName));
    } else if (ext == "jpg" || ext == "jpeg") {
        const std::vector<std::uint8_t> bytes = vcl::readDataFile(fileName);
        // The header when loaded, the whole image when first shown. The
        // brochure decodes it at full size, scaling beside the decode; a
        // small target keeps only a few rows in memory, whatever the photo's
        // size, and meets the same failures.
        const formats::JpegHeader header = formats::readJpegHeader(bytes);
        (void)formats::decodeJpegScaled(
            bytes, std::min(header.width, kScaledSide), std::min(header.height, kScaledSide));
    } else if (ext == "ico") {
        (void)formats::readIcon(vcl::readDataFile(fileName));
    } else {
        throw vcl::EInvalidGraphic::unknownExtension(fileName);
    }
}

} // namespace datacheck
