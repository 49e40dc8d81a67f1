#include <windows.h>

#include <climits>
#include <string>

#include "winapi/codepage.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::winapi {
namespace {

// One byte decoded, or '?' when the code page has no character for it.
wchar_t decodeByte(char c) {
    wchar_t w[2];
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &c, 1, w, 2) == 1 ? w[0] : L'?';
}

}  // namespace

std::string AnsiText(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > INT_MAX / 2) return {};
    const int n = static_cast<int>(bytes.size());
    std::wstring wide(bytes.size() * 2, L'\0');
    const int got = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), n, wide.data(), n * 2);
    if (got > 0) {
        wide.resize(static_cast<size_t>(got));
    } else {
        // A byte without a mapping: byte by byte, so that it costs only itself. (Where the
        // code page has two-byte characters they are lost then, as an unmapped byte is rare.)
        wide.clear();
        for (char c : bytes) wide += decodeByte(c);
    }
    for (wchar_t& c : wide)
        if (c == L'\0') c = L'?';
    return Narrow(wide);
}

}  // namespace vadrelo::winapi
