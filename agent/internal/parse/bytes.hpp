// Little-endian integers read from outside bytes: absent when they do not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vadrelo::parse {

inline std::optional<uint16_t> le16(std::string_view b, size_t at) {
    // Comparing at with the size first keeps the subtraction from wrapping below zero. With three
    // bytes, at 1 is read and at 2 is absent.
    if (at > b.size() || b.size() - at < 2) return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    // The lowest byte comes first: 0x34 0x12 gives 0x1234.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline std::optional<uint32_t> le32(std::string_view b, size_t at) {
    if (at > b.size() || b.size() - at < 4) return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not
    // run into the sign bit of an int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline std::optional<uint64_t> le64(std::string_view b, size_t at) {
    const auto low = le32(b, at);
    // Without the guard, at + 4 could wrap round and read from the start of the data.
    const auto high = at <= SIZE_MAX - 4 ? le32(b, at + 4) : std::nullopt;
    if (!low || !high) return std::nullopt;
    return uint64_t(*low) | uint64_t(*high) << 32;
}

// A view of the same memory, not a copy, valid only while the bytes are.
inline std::string_view asBytes(std::span<const uint8_t> b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}
inline std::optional<uint16_t> le16(std::span<const uint8_t> b, size_t at) { return le16(asBytes(b), at); }
inline std::optional<uint32_t> le32(std::span<const uint8_t> b, size_t at) { return le32(asBytes(b), at); }
inline std::optional<uint64_t> le64(std::span<const uint8_t> b, size_t at) { return le64(asBytes(b), at); }

}  // namespace vadrelo::parse
