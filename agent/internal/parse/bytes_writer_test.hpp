// Little-endian fields and UTF-16LE text, for the binary files tests build by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vadrelo::parse::testutil {

inline void put16(std::string& b, uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
}
inline void put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void set16(std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
inline void set32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// The units as they are, surrogates included, without a terminator.
inline std::string utf16(std::u16string_view s) {
    std::string b;
    for (char16_t c : s) put16(b, static_cast<uint16_t>(c));
    return b;
}

}  // namespace vadrelo::parse::testutil
