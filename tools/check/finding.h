#pragma once

// What the report says about one file: the failures the brochure would
// show, kept as the failure classes say them, and the warnings of what
// loads but will look wrong.

#include "tools/check/data_set.h"

#include <optional>
#include <string>
#include <vector>

namespace vcl {
class Exception;
}

namespace datacheck {

// A failure the brochure reports in its error box: which failure it is,
// the box's exact text, and for a JPEG failure the decoder's message code.
struct Failure {
    enum class Kind {
        CannotOpen, // EFOpenError
        ReadError, // EReadError: the file ends before its header says
        InvalidBitmap, // EInvalidGraphic for a bitmap
        SystemError, // EOSError: no memory for the picture
        Jpeg, // EJPEG
        LoadStream, // EOutOfResources: a description that cannot be read
        Other,
    };
    Kind kind = Kind::Other;
    std::string boxText; // UTF-8
    int jpegMessageCode = 0; // for Kind::Jpeg

    static Failure of(const vcl::Exception &failure);
};

// An error (the brochure shows an error box, or nothing) or a warning (it
// loads but will look wrong). `advice` says what the visitor sees and
// what to do.
struct Finding {
    enum class Severity { Error, Warning };
    Severity severity = Severity::Warning;
    std::optional<Failure> failure; // where the brochure shows an error box
    std::string advice; // UTF-8

    // The error box's exact text; empty where there is none.
    const std::string &boxText() const;
};

struct FileReport {
    DataFile file;
    std::vector<Finding> findings;
};

// "<file>: error: <box text> <advice>", UTF-8, on one line.
std::string reportLine(const DataFile &file, const Finding &finding);

} // namespace datacheck
