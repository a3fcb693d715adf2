#include "formats/rtf/rtf_reader.h"

#include "formats/rtf/rtf_parser.h"

#include <cstring>
#include <string_view>

namespace formats {

std::optional<RichDocument> readRtf(std::span<const std::uint8_t> bytes)
{
    constexpr std::string_view magic = "{\\rtf";
    if (bytes.size() < magic.size() || std::memcmp(bytes.data(), magic.data(), magic.size()) != 0)
        return std::nullopt;
    return rtf::Parser(bytes).read();
}

} // namespace formats
