// Text helpers for ASCII-only text: protocol words, registry and file names compared without
// case, numbers. Bytes outside ASCII pass through untouched, so UTF-8 stays intact. For text a
// user or Windows wrote, where spaces and letters beyond ASCII count, use parse/unicode.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vadrelo::base::ascii {

// The C locale's white space: space, \t, \n, \v, \f, \r.
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAlpha(char c) { return IsUpper(c) || IsLower(c); }

constexpr char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// Length of the leading run of printable ASCII (0x20 to 0x7E), tested eight bytes at a time:
// most texts of a document are nothing else, and the finishing steps ask this of each.
inline std::size_t PrintablePrefix(std::string_view s) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte of a word is its lowest");
    // High bit of a byte: set, or set by the borrow of a byte below 0x20, or of one equal to
    // 0x7F. A borrow only runs upwards, so the lowest flag is exact.
    auto flags = [](std::uint64_t w) {
        const std::uint64_t low = (w - 0x20 * kOnes) & ~w;
        const std::uint64_t del = w ^ (0x7F * kOnes);
        return (w | low | ((del - kOnes) & ~del)) & kHighs;
    };
    const std::size_t n = s.size();
    std::size_t i = 0;
    std::uint64_t w;
    for (; i + 8 <= n; i += 8) {
        std::memcpy(&w, s.data() + i, 8);
        if (const std::uint64_t f = flags(w); f != 0) return i + std::size_t(__builtin_ctzll(f)) / 8;
    }
    if (i == n) return n;
    if (n >= 8) {
        // The last eight bytes, of which those before i are known to be printable.
        std::memcpy(&w, s.data() + n - 8, 8);
        const std::uint64_t f = flags(w) >> (8 * (i - (n - 8)));
        return f == 0 ? n : i + std::size_t(__builtin_ctzll(f)) / 8;
    }
    while (i < n && static_cast<unsigned char>(s[i]) >= 0x20 && static_cast<unsigned char>(s[i]) < 0x7F) ++i;
    return i;
}

constexpr std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    return s;
}
constexpr std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}
constexpr std::string_view Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

inline std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ToLower(c);
    return out;
}
inline std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ToUpper(c);
    return out;
}

// Equal when A-Z and a-z are taken as the same.
constexpr bool EqualFold(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ToLower(a[i]) != ToLower(b[i])) return false;
    }
    return true;
}
constexpr bool StartsWithFold(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualFold(s.substr(0, prefix.size()), prefix);
}
constexpr bool EndsWithFold(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && EqualFold(s.substr(s.size() - suffix.size()), suffix);
}

}  // namespace vadrelo::base::ascii
