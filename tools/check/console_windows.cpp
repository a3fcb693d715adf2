#include "rtl/text_codec.h"
#include "rtl/win32_text.h"
#include "tools/check/console.h"

#include <algorithm>
#include <io.h>
// After windows.h (rtl/win32_text.h), which it builds on.
#include <shellapi.h>

namespace datacheck::console {

namespace {

// wchar_t is UTF-16 on Windows.
std::string utf8Of(std::wstring_view wide)
{
    return vcl::utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t *>(wide.data()), wide.size()));
}

std::wstring wideOf(std::string_view utf8)
{
    const std::u16string utf16 = vcl::utf8ToUtf16(utf8);
    return std::wstring(utf16.begin(), utf16.end());
}

HANDLE handleOf(std::FILE *stream)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
}

// A console, as opposed to a file, a pipe or the NUL device (which is a
// character device too, but has no console mode).
bool isConsole(HANDLE handle)
{
    DWORD mode = 0;
    return ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode);
}

} // namespace

// The narrow argv holds the system's code page, in which most Cyrillic is
// '?' on a Western system: the wide command line holds what was typed.
std::vector<std::string> arguments(int, char **)
{
    int count = 0;
    wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> out;
    for (int i = 1; wide && i < count; ++i)
        out.push_back(utf8Of(wide[i]));
    ::LocalFree(wide);
    return out;
}

void write(std::FILE *stream, std::string_view utf8)
{
    const HANDLE handle = handleOf(stream);
    if (!isConsole(handle)) {
        std::fwrite(utf8.data(), 1, utf8.size(), stream);
        return;
    }
    // What the stream still holds goes first, so that the lines keep their
    // order.
    std::fflush(stream);
    const std::wstring wide = wideOf(utf8);
    for (std::size_t done = 0; done < wide.size();) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        if (!::WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0)
            return;
        done += written;
    }
}

// A console is drawn over with "\r" and blanks, which every console shows
// right: wine's console window, for one, takes the escape-sequence mode
// and then prints the sequences as they are.
Terminal terminalOf(std::FILE *stream)
{
    return isConsole(handleOf(stream)) ? Terminal::Plain : Terminal::None;
}

int columns(std::FILE *stream)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (::GetConsoleScreenBufferInfo(handleOf(stream), &info) && info.srWindow.Right > info.srWindow.Left)
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}

void holdOwnConsole()
{
    DWORD processes[2];
    if (!isConsole(handleOf(stdout)) || ::GetConsoleProcessList(processes, 2) != 1)
        return;
    write(stdout, "\nPress Enter to close this window.");
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    ::FlushConsoleInputBuffer(input);
    wchar_t line[64];
    DWORD read = 0;
    ::ReadConsoleW(input, line, 64, &read, nullptr);
}

std::filesystem::path pathOf(const std::string &utf8)
{
    return std::filesystem::path(wideOf(utf8));
}

std::string textOf(const std::filesystem::path &path)
{
    return utf8Of(path.native());
}

std::optional<std::string> enterFolder(const std::filesystem::path &folder)
{
    if (::SetCurrentDirectoryW(folder.c_str()))
        return std::nullopt;
    const DWORD code = ::GetLastError();
    const std::string reason = utf8Of(vcl::systemMessage(code));
    return reason.empty() ? "error " + std::to_string(code) : reason;
}

std::filesystem::path fallbackFolder()
{
    std::wstring file(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size()));
        if (length == 0)
            return L".";
        if (length < file.size()) {
            file.resize(length);
            return std::filesystem::path(file).parent_path();
        }
        file.resize(file.size() * 2);
    }
}

const char *const kFallbackFolderHelp
    = "the folder orvento-check.exe is in\n(where README.txt puts the data, as C:\\ORVENTO)";

} // namespace datacheck::console
