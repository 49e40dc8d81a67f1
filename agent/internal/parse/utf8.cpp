/*
 * Decodes and encodes single code points of UTF-8. DecodeRune lets the first byte fix the length
 * and the range of the second byte, so overlong forms, surrogates and values past U+10FFFF are
 * refused before any value is built.
 */
#include "parse/utf8.hpp"

namespace vadrelo::parse {

// pos must be less than s.size(), since the first byte is read unchecked. A failure returns the
// default Rune, whose length of 1 lets a caller step on to the next byte.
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
    // The length test must come first: it keeps b(1) from reading past the end.
    if (left < len || b(1) < lo || b(1) > hi) return {};
    for (std::size_t i = 1; i < len; ++i) {
        if ((b(i) & 0xC0) != 0x80) return {};
        // E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    return {cp, len, true};
}

// U+010D takes the two-byte branch: 0x10D >> 6 is 4, giving C4, and the low six bits, 0x0D, give
// 8D. A surrogate would be written as three bytes that DecodeRune refuses.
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
