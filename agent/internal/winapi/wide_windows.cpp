#include "winapi/wide.hpp"

#include "parse/utf16.hpp"

namespace vadrelo::winapi {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide text is UTF-16");

std::wstring Wide(std::string_view utf8) {
    const std::u16string u = parse::ToUTF16(utf8);
    return std::wstring(u.begin(), u.end());
}

std::string Narrow(std::wstring_view s) {
    return parse::FromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(s.data()), s.size()));
}

std::string NarrowUntilNul(const wchar_t* s, std::size_t max) {
    if (s == nullptr) return {};
    std::size_t n = 0;
    while (n < max && s[n] != 0) ++n;
    return Narrow(s, n);
}

}  // namespace vadrelo::winapi
