// Text at the Win32 boundary, where wchar_t is a UTF-16 unit; used by *_windows.cpp only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vadrelo::winapi {

// UTF-8 to UTF-16; invalid bytes become U+FFFD.
std::wstring Wide(std::string_view utf8);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view s);
inline std::string Narrow(const wchar_t* s, std::size_t n) { return Narrow(std::wstring_view(s, n)); }

// The text up to the first NUL, reading at most max units.
std::string NarrowUntilNul(const wchar_t* s, std::size_t max);

}  // namespace vadrelo::winapi
