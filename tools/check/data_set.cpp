#include "tools/check/data_set.h"

#include "catalogue/catalogue.h"
#include "formats/rtf/rtf_reader.h"
#include "rtl/text.h"

#include <algorithm>
#include <filesystem>

namespace datacheck {

namespace {

// Fields of a town's record in the town catalogue.
constexpr std::size_t kFieldsPerTown = 6;
constexpr std::size_t kDescriptionField = 0;
constexpr std::size_t kArmsField = 1;
constexpr std::size_t kNominativeField = 3;
constexpr std::size_t kCountField = 4;
constexpr std::size_t kFirstField = 5;

void add(std::vector<DataFile> &files, DataFile file)
{
    const bool known = std::any_of(files.begin(), files.end(), [&](const DataFile &f) { return f.name == file.name; });
    if (!known && !file.name.empty())
        files.push_back(std::move(file));
}

std::string asciiLower(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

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

std::vector<DataFile> catalogueFiles()
{
    std::vector<DataFile> files;
    const std::vector<std::string> towns = catalogue::townCatalogueItems();
    const std::vector<std::string> photos = catalogue::photoCatalogueItems();
    for (std::size_t i = 0; i + kFieldsPerTown <= towns.size(); i += kFieldsPerTown) {
        const int tag = static_cast<int>(i / kFieldsPerTown) + 1;
        add(files, { towns[i + kDescriptionField], DataFile::Kind::Description, tag, 0, 0, {} });
        add(files, { towns[i + kArmsField], DataFile::Kind::Arms, tag, 0, 0, {} });
    }
    for (std::size_t i = 0; i + kFieldsPerTown <= towns.size(); i += kFieldsPerTown) {
        const int tag = static_cast<int>(i / kFieldsPerTown) + 1;
        const int count = std::stoi(towns[i + kCountField]);
        const int first = std::stoi(towns[i + kFirstField]);
        for (int k = 1; k <= count; ++k) {
            const auto item = static_cast<std::size_t>(first + 2 * (k - 1));
            if (item + 1 < photos.size())
                add(files, { photos[item], DataFile::Kind::Photo, tag, k, count, photos[item + 1] });
        }
    }
    return files;
}

std::string kindLabel(const DataFile &file)
{
    switch (file.kind) {
    case DataFile::Kind::Description:
        return "description";
    case DataFile::Kind::Arms:
        return "coat of arms";
    case DataFile::Kind::Photo:
        break;
    }
    return "photo " + std::to_string(file.photo) + " of " + std::to_string(file.photoCount);
}

std::string townName(int tag)
{
    const std::vector<std::string> towns = catalogue::townCatalogueItems();
    const auto field = static_cast<std::size_t>(tag - 1) * kFieldsPerTown + kNominativeField;
    return field < towns.size() ? towns[field] : std::string();
}

std::string reportLine(const DataFile &file, const Finding &finding)
{
    std::string line = vcl::cp1251ToUtf8(file.name);
    line += finding.severity == Finding::Severity::Error ? ": error: " : ": warning: ";
    if (!finding.boxText.empty())
        line += finding.boxText + " ";
    return line + finding.advice;
}

std::vector<std::string> caseVariants(const std::string &name)
{
    std::vector<std::string> variants;
    const std::string folded = asciiLower(name);
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(".", ec)) {
        const std::string other = entry.path().filename().string();
        if (other != name && asciiLower(other) == folded)
            variants.push_back(other);
    }
    std::sort(variants.begin(), variants.end());
    return variants;
}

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
