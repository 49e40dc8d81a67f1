#pragma once

// The few Unicode facts the scrubber needs: UTF-8 decoding with the usual replacement of
// bad bytes, simple lower-casing, word characters and white space.

#include <cstddef>
#include <string>
#include <string_view>

namespace vadrelo::privacy::unicode {

inline constexpr char32_t kRuneError = 0xFFFD;

struct Rune {
    char32_t value;
    std::size_t width;  // bytes consumed; a byte that starts no valid sequence counts as one
};

// Decodes the code point at s[i]; i must be < s.size().
Rune Decode(std::string_view s, std::size_t i);
// Decodes the code point that ends right before s[end]; end must be > 0.
Rune DecodeLast(std::string_view s, std::size_t end);

char32_t ToLower(char32_t c);
bool IsWordRune(char32_t c);  // a letter or a decimal digit
bool IsSpace(char32_t c);

// Equal, or equal after lower-casing.
inline bool FoldEq(char32_t a, char32_t b) { return a == b || ToLower(a) == ToLower(b); }

std::string Lower(std::string_view s);
std::string_view TrimSpace(std::string_view s);
std::size_t RuneCount(std::string_view s);
void Append(std::string& out, char32_t c);

inline bool IsAsciiLetter(unsigned char b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

}  // namespace vadrelo::privacy::unicode
