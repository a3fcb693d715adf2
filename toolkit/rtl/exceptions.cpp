#include "toolkit/rtl/exceptions.h"

#include <cerrno>
#include <cstring>

namespace vcl {

EFOpenError EFOpenError::forFile(const std::string &fileName)
{
    return EFOpenError("Cannot open file " + fileName);
}

EInvalidGraphic EInvalidGraphic::unknownExtension(std::string_view extension)
{
    // A name without an extension shows the dot alone.
    return EInvalidGraphic("Unknown picture file extension (." + std::string(extension) + ")");
}

EInvalidGraphic EInvalidGraphic::invalidBitmap()
{
    return EInvalidGraphic("Bitmap image is not valid");
}

EInvalidGraphic EInvalidGraphic::invalidIcon()
{
    return EInvalidGraphic("Icon image is not valid");
}

EInvalidGraphic EInvalidGraphic::invalidMetafile()
{
    return EInvalidGraphic("Metafile is not valid");
}

EOSError::EOSError(int code, const std::string &systemText)
    : Exception("System Error.  Code: " + std::to_string(code) + ".\r\n" + systemText)
    , code_(code)
{
}

EOSError EOSError::outOfMemory()
{
    return EOSError(ENOMEM, std::strerror(ENOMEM));
}

EJPEG::EJPEG(int messageCode)
    : Exception("JPEG error #" + std::to_string(messageCode))
    , code_(messageCode)
{
}

EStringListError EStringListError::indexOutOfBounds(int index)
{
    return EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

std::string errorBoxText(const std::string &message)
{
    // Compared unsigned because code-page Cyrillic letters lie above 127: 0xE0 is 224, past '.'
    // (46), but would be -32 as a signed char and get no period.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

} // namespace vcl
