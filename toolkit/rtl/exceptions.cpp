#include "toolkit/rtl/exceptions.h"

#include <cerrno>
#include <cstring>

namespace vcl {

EFOpenError EFOpenError::forFile(const std::string &fileName)
{
    return EFOpenError("Cannot open file " + fileName);
}

EInvalidGraphic EInvalidGraphic::unknownExtension(const std::string &fileName)
{
    // The extension as written, without its dot; a name without one shows
    // the dot alone.
    std::string ext;
    const auto dot = fileName.find_last_of('.');
    const auto slash = fileName.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        ext = fileName.substr(dot + 1);
    return EInvalidGraphic("Unknown picture file extension (." + ext + ")");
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
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

} // namespace vcl
