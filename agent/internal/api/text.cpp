#include "api/text.hpp"

namespace vadrelo::api {
namespace {

// Length of the valid UTF-8 sequence at s[i], or 1 for a byte that starts none.
std::size_t runeLength(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n <= 1 || i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

}  // namespace

std::string Trim(std::string_view text) {
    constexpr std::string_view space = " \t\n\v\f\r";
    std::size_t b = text.find_first_not_of(space);
    if (b == std::string_view::npos) return {};
    std::size_t e = text.find_last_not_of(space);
    return std::string(text.substr(b, e - b + 1));
}

std::string clip(std::string_view text, std::size_t n) {
    std::string t = Trim(text);
    std::size_t i = 0;
    for (std::size_t count = 0; i < t.size() && count < n; ++count) i += runeLength(t, i);
    t.resize(i);
    return t;
}

}  // namespace vadrelo::api
