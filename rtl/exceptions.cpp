#include "rtl/exceptions.h"

#ifdef _WIN32
#include "rtl/win32_text.h"
#else
#include <cerrno>
#include <cstring>
#endif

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

#ifdef _WIN32

namespace {

// The system's own text for an error code as code-page 1251 text.
std::string systemErrorText(DWORD code)
{
    return wideToCp1251(systemMessage(code));
}

} // namespace

EOSError EOSError::outOfMemory()
{
    return EOSError(ERROR_NOT_ENOUGH_MEMORY, systemErrorText(ERROR_NOT_ENOUGH_MEMORY));
}

#else

EOSError EOSError::outOfMemory()
{
    return EOSError(ENOMEM, std::strerror(ENOMEM));
}

#endif

EJPEG::EJPEG(int messageCode)
    : Exception("JPEG error #" + std::to_string(messageCode))
    , code_(messageCode)
{
}

EStringListError EStringListError::indexOutOfBounds(long long index)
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
