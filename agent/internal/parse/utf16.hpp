// UTF-16 <-> UTF-8: the one decoder of UTF-16 units and bytes. A surrogate without its
// partner, and on the way back any invalid UTF-8, becomes U+FFFD.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vadrelo::parse {

std::string FromUTF16(std::u16string_view units);
std::u16string ToUTF16(std::string_view text);

// Little-endian UTF-16 bytes up to the first zero unit or the end; an odd last byte is ignored.
std::string UTF16LEToString(std::string_view bytes);
inline std::string UTF16LEToString(std::span<const uint8_t> bytes) {
    return UTF16LEToString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// UTF-16 bytes in either order with every zero unit dropped, as text files and some binary
// records pad their strings.
std::string UTF16TextToString(std::string_view bytes, bool bigEndian);

}  // namespace vadrelo::parse
