#include "tools/check/text_encoding.h"

#include "formats/rtf/rtf_reader.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace datacheck {

namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix)
{
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Whether the bytes are well-formed UTF-8 with at least one multi-byte
// sequence: cp1251 Cyrillic text almost never is.
bool isUtf8Text(std::span<const std::uint8_t> bytes)
{
    bool multiByte = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::uint8_t lead = bytes[i];
        std::size_t length = 1;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else if (lead >= 0x80)
            return false;
        if (i + length > bytes.size())
            return false;
        for (std::size_t j = 1; j < length; ++j)
            if ((bytes[i + j] & 0xC0) != 0x80)
                return false;
        multiByte = multiByte || length > 1;
        i += length;
    }
    return multiByte;
}

} // namespace

TextEncoding textEncoding(std::span<const std::uint8_t> bytes)
{
    if (startsWith(bytes, { 0xEF, 0xBB, 0xBF }))
        return TextEncoding::Utf8Bom;
    if (startsWith(bytes, { 0xFF, 0xFE }) || startsWith(bytes, { 0xFE, 0xFF }))
        return TextEncoding::Utf16Bom;
    return isUtf8Text(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp1251;
}

bool richTextShownAsPlain(std::span<const std::uint8_t> bytes)
{
    static constexpr std::string_view kMark = "{\\rtf";
    std::size_t start = 0;
    if (startsWith(bytes, { 0xEF, 0xBB, 0xBF }))
        start = 3;
    while (start < bytes.size()
        && (bytes[start] == ' ' || bytes[start] == '\t' || bytes[start] == '\r' || bytes[start] == '\n'))
        ++start;
    const std::span<const std::uint8_t> rest = bytes.subspan(start);
    const bool looksRich = rest.size() >= kMark.size() && std::equal(kMark.begin(), kMark.end(), rest.begin());
    return looksRich && !formats::readRtf(bytes);
}

} // namespace datacheck
