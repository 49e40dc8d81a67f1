#include <windows.h>

#include <climits>
#include <string>

#include "winapi/codepage.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::winapi {
namespace {

// The strict conversion, or absent when a byte has no mapping.
bool decodeStrict(std::string_view bytes, std::wstring& out) {
    if (bytes.empty()) return true;
    if (bytes.size() > INT_MAX / 2) return false;
    const int n = static_cast<int>(bytes.size());
    const int need = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), n, nullptr, 0);
    if (need <= 0) return false;
    out.assign(static_cast<size_t>(need), L'\0');
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), n, out.data(), need) == need;
}

}  // namespace

std::string AnsiText(std::string_view bytes) {
    std::string clean(bytes);
    for (char& c : clean)
        if (c == '\0') c = '?';
    std::wstring wide;
    if (decodeStrict(clean, wide)) return Narrow(wide);
    // Byte by byte, so that one unmapped byte costs only itself.
    std::wstring out;
    for (char c : clean) {
        std::wstring one;
        if (decodeStrict(std::string_view(&c, 1), one)) {
            out += one;
        } else {
            out += L'?';
        }
    }
    return Narrow(out);
}

}  // namespace vadrelo::winapi
