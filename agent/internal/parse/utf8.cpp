#include "parse/utf8.hpp"

#include <cstdint>

#include "base/ascii.hpp"

namespace vadrelo::parse {

PlainText ScanPlain(std::string_view s, unsigned char maxLead) {
    const auto* d = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    auto lead = [maxLead](std::uint8_t b) -> std::uint8_t { return (b >= 0xC2) & (b <= maxLead); };
    std::uint8_t bad = 0, high = 0;
    auto look = [&](std::uint8_t c, std::uint8_t p) {
        const std::uint8_t hi = c >> 7, cont = (c & 0xC0) == 0x80;
        const std::uint8_t control = (c < 0x20) | (c == 0x7F);
        // Every continuation byte right after a lead byte, and only there.
        bad |= control | (hi & (lead(c) ^ 1) & (cont ^ 1)) | (cont ^ lead(p)) | ((p == 0xC2) & (c == 0xAD));
        high |= hi;
    };
    // Printable ASCII alone, the most common text, a word at a time.
    if (base::ascii::PrintablePrefix(s) == n) return {true, true};
    look(d[0], ' ');
    for (std::size_t j = 1; j < n; ++j) look(d[j], d[j - 1]);
    bad |= lead(d[n - 1]);
    if (bad != 0) return {};
    return {true, high == 0};
}

Rune DecodeRune(std::string_view s, std::size_t pos) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
    const std::size_t left = s.size() - pos;
    const unsigned char c0 = b(0);
    if (c0 < 0x80) return {c0, 1, true};
    std::size_t len = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        len = 2, cp = c0 & 0x1F;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        len = 3, cp = c0 & 0x0F;
        if (c0 == 0xE0) lo = 0xA0;  // overlong
        if (c0 == 0xED) hi = 0x9F;  // surrogates
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        len = 4, cp = c0 & 0x07;
        if (c0 == 0xF0) lo = 0x90;  // overlong
        if (c0 == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return {};
    }
    if (left < len || b(1) < lo || b(1) > hi) return {};
    for (std::size_t i = 1; i < len; ++i) {
        if ((b(i) & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    return {cp, len, true};
}

void AppendUTF8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace vadrelo::parse
