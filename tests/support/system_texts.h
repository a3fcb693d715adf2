#pragma once

// The out-of-memory failure's message as this platform's system words it:
// glibc's strerror(ENOMEM), or on Windows the system's own text for
// ERROR_NOT_ENOUGH_MEMORY in the words of wine, under which the cross-built
// tests run.

#include <string>

#ifdef _WIN32
inline const std::string kOutOfMemoryMessage = "System Error.  Code: 8.\r\nNot enough memory.";
#else
inline const std::string kOutOfMemoryMessage = "System Error.  Code: 12.\r\nCannot allocate memory";
#endif
