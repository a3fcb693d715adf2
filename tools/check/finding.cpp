#include "tools/check/finding.h"

#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace datacheck {

namespace {

Failure::Kind kindOf(const vcl::Exception &failure)
{
    using Kind = Failure::Kind;
    if (dynamic_cast<const vcl::EFOpenError *>(&failure))
        return Kind::CannotOpen;
    if (dynamic_cast<const vcl::EReadError *>(&failure))
        return Kind::ReadError;
    if (dynamic_cast<const vcl::EInvalidGraphic *>(&failure)
        && failure.Message() == vcl::EInvalidGraphic::invalidBitmap().Message())
        return Kind::InvalidBitmap;
    if (dynamic_cast<const vcl::EOSError *>(&failure))
        return Kind::SystemError;
    if (dynamic_cast<const vcl::EJPEG *>(&failure))
        return Kind::Jpeg;
    if (dynamic_cast<const vcl::EOutOfResources *>(&failure))
        return Kind::LoadStream;
    return Kind::Other;
}

} // namespace

Failure Failure::of(const vcl::Exception &failure)
{
    const auto *jpeg = dynamic_cast<const vcl::EJPEG *>(&failure);
    return { kindOf(failure), vcl::cp1251ToUtf8(vcl::errorBoxText(failure.Message())), jpeg ? jpeg->MessageCode() : 0 };
}

const std::string &Finding::boxText() const
{
    static const std::string none;
    return failure ? failure->boxText : none;
}

std::string reportLine(const DataFile &file, const Finding &finding)
{
    std::string line = vcl::cp1251ToUtf8(file.name);
    line += finding.severity == Finding::Severity::Error ? ": error: " : ": warning: ";
    // One line a problem: the box's own line break ("System Error.  Code:
    // 12." over the system's words) as a space.
    if (!finding.boxText().empty()) {
        const std::string &box = finding.boxText();
        for (std::size_t at = 0; at < box.size(); ++at) {
            const bool lineBreak = box.compare(at, 2, "\r\n") == 0;
            line += lineBreak ? ' ' : box[at];
            at += lineBreak ? 1 : 0;
        }
        line += ' ';
    }
    return line + finding.advice;
}

} // namespace datacheck
