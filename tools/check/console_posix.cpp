#include "tools/check/console.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace datacheck::console {

std::vector<std::string> arguments(int argc, char **argv)
{
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

void write(std::FILE *stream, std::string_view utf8)
{
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

Terminal terminalOf(std::FILE *stream)
{
    return ::isatty(::fileno(stream)) == 1 ? Terminal::Escapes : Terminal::None;
}

int columns(std::FILE *stream)
{
    winsize size {};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void holdOwnConsole()
{
}

std::filesystem::path pathOf(const std::string &utf8)
{
    return utf8;
}

std::string textOf(const std::filesystem::path &path)
{
    return path.string();
}

std::optional<std::string> enterFolder(const std::filesystem::path &folder)
{
    if (::chdir(folder.c_str()) == 0)
        return std::nullopt;
    return std::strerror(errno);
}

std::filesystem::path fallbackFolder()
{
    return ORVENTO_SITE_DATA_DIR;
}

const char *const kFallbackFolderHelp = "the data folder " ORVENTO_SITE_DATA_DIR;

} // namespace datacheck::console
