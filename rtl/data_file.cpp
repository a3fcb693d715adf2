#include "rtl/data_file.h"

#include <algorithm>

namespace vcl {

std::vector<std::string> caseVariants(const std::vector<std::string> &listing, const std::string &name)
{
    std::vector<std::string> variants;
    for (const std::string &entry : listing)
        if (entry != name && sameNameIgnoringCase(entry, name))
            variants.push_back(entry);
    std::sort(variants.begin(), variants.end());
    return variants;
}

std::optional<std::string> resolveInListing(const std::vector<std::string> &listing, const std::string &name)
{
    if (name.empty())
        return std::nullopt;
    if (std::find(listing.begin(), listing.end(), name) != listing.end())
        return name;
    const std::vector<std::string> variants = caseVariants(listing, name);
    if (variants.size() != 1)
        return std::nullopt; // none, or two that differ only by case: no guessing
    return variants.front();
}

std::vector<std::uint8_t> readDataFile(const std::string &name)
{
    const DataFile file(name);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    bytes.resize(file.read(0, bytes));
    return bytes;
}

std::string fileExtension(std::string_view fileName)
{
    const auto dot = fileName.find_last_of('.');
    const auto slash = fileName.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return std::string(fileName.substr(dot + 1));
}

} // namespace vcl
