#pragma once

// The failure classes of the window library. Each carries the text the user
// sees in the error box, as single-byte code-page 1251 text. Nothing here
// depends on Qt, so the readers and the catalogue can throw them too.

#include <string>
#include <string_view>

namespace vcl {

class Exception {
public:
    explicit Exception(std::string message)
        : message_(std::move(message))
    {
    }
    virtual ~Exception() = default;

    const std::string &Message() const { return message_; }

private:
    std::string message_;
};

// The silent failure: the error box never shows it.
class EAbort : public Exception {
public:
    using Exception::Exception;
    EAbort()
        : Exception("Operation aborted")
    {
    }
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// "Cannot open file %s"
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
    static EFOpenError forFile(const std::string &fileName);
};

// "Stream read error"
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
    EReadError()
        : EStreamError("Stream read error")
    {
    }
};

// "Bitmap image is not valid", "Unknown picture file extension (.%s)", ...
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
    // The extension as written, without its dot (see fileExtension).
    static EInvalidGraphic unknownExtension(std::string_view extension);
    static EInvalidGraphic invalidBitmap();
    static EInvalidGraphic invalidIcon();
    static EInvalidGraphic invalidMetafile();
};

// "System Error.  Code: %d.\r\n%s"
class EOSError : public Exception {
public:
    EOSError(int code, const std::string &systemText);
    // The failure the system reports when it cannot create a picture that
    // large (no memory for it).
    static EOSError outOfMemory();

    int ErrorCode() const { return code_; }

private:
    int code_;
};

// "JPEG error #%d"
class EJPEG : public Exception {
public:
    explicit EJPEG(int messageCode);
    int MessageCode() const { return code_; }

private:
    int code_;
};

// "Failed to Load Stream"
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
    static EOutOfResources loadStreamFailed() { return EOutOfResources("Failed to Load Stream"); }
};

// "List index out of bounds (%d)", with the index as computed: a sum of
// catalogue numbers may pass the range of int.
class EStringListError : public Exception {
public:
    using Exception::Exception;
    static EStringListError indexOutOfBounds(long long index);
};

// "'%s' is not a valid integer value"
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The text shown in the error box for a failure message: a period is
// appended when the message is not empty and its last character sorts after
// '.' in the code page (letters, digits and '/' get one; ')', '!', '-', a
// space or a period do not).
std::string errorBoxText(const std::string &message);

} // namespace vcl
