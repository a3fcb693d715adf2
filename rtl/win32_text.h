#pragma once

// Code-page 1251 text to and from the UTF-16 of the Windows API, through the
// text converter's table of that code page, whatever the machine's own ANSI
// code page is. Windows only; brings in the Windows API for its users.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include "rtl/text_codec.h"

#include <optional>
#include <string>
#include <windows.h>

namespace vcl {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Windows API's wide text is UTF-16");

// Nothing for bytes the code page leaves unassigned.
inline std::optional<std::wstring> cp1251ToWide(const std::string &text)
{
    const std::optional<std::u16string> units = toUtf16(text, CodePage::windows1251());
    if (!units)
        return std::nullopt;
    return std::wstring(units->begin(), units->end());
}

// Characters the code page lacks, and unpaired surrogates, become '?'.
inline std::string wideToCp1251(const std::wstring &wide)
{
    const std::u16string units(wide.begin(), wide.end());
    return fromUtf16(units, CodePage::windows1251());
}

// The system's own text for an error code, in the user's language, without
// the line break the system ends it with.
inline std::wstring systemMessage(DWORD code)
{
    wchar_t *buffer = nullptr;
    const DWORD length
        = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring wide(buffer ? buffer : L"", length);
    ::LocalFree(buffer);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' '))
        wide.pop_back();
    return wide;
}

} // namespace vcl
