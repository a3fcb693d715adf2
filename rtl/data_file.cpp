#include "rtl/data_file.h"

namespace vcl {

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
