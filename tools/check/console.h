#pragma once

// The checker's edges with the system: its command line, the text it
// writes, the folders it is given. The text is UTF-8 throughout; on Windows
// it crosses the edge as UTF-16 through the wide-character calls, so that a
// console shows Russian whatever its code page and Cyrillic paths work
// whatever the system's code page (console_windows.cpp). On POSIX the bytes
// pass as they are (console_posix.cpp).

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace datacheck::console {

// The arguments after the program's name, as UTF-8.
std::vector<std::string> arguments(int argc, char **argv);

// Writes UTF-8 text to stdout or stderr: to a console as its characters, to
// a file or a pipe as UTF-8 bytes.
void write(std::FILE *stream, std::string_view utf8);

// What the stream shows a progress bar on: nothing (a file or a pipe), a
// console drawn over with "\r" and blanks (Windows), or a terminal that
// takes the escape sequence that clears a line (POSIX).
enum class Terminal { None, Plain, Escapes };
Terminal terminalOf(std::FILE *stream);

// The console's width in columns; 80 where it cannot be told.
int columns(std::FILE *stream);

// Before the program ends: a console opened for this program alone (as a
// double-click in Explorer opens one) closes with it, taking the report
// along unread, so there it waits for Enter. Elsewhere it does nothing.
void holdOwnConsole();

// A path from UTF-8 text, and back.
std::filesystem::path pathOf(const std::string &utf8);
std::string textOf(const std::filesystem::path &path);

// Makes `folder` the working folder. The system's reason when it cannot.
std::optional<std::string> enterFolder(const std::filesystem::path &folder);

// The folder checked when none is given and the current one holds no data
// file, and the help's words for it: on Linux the data folder the menu
// entry starts the brochure in; on Windows the program's own folder, where
// README.txt has the data put beside orvento.exe.
std::filesystem::path fallbackFolder();
extern const char *const kFallbackFolderHelp;

} // namespace datacheck::console
