// Text helpers for Unicode text that a user or Windows wrote: white space, simple
// lower-casing and word characters by code point over UTF-8. For ASCII-only text (protocol
// words, registry names) use base/ascii.hpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vadrelo::parse::unicode {

inline constexpr char32_t RuneError = 0xFFFD;

// One code point of UTF-8 as text matching sees it: a byte that starts no valid sequence
// (overlong forms, surrogates, values above U+10FFFF) reads as RuneError of width 1.
struct Rune {
    char32_t value;
    std::size_t width;
};

// Decodes the code point at s[i]; i must be < s.size().
Rune Decode(std::string_view s, std::size_t i);
// Decodes the code point that ends right before s[end]; end must be > 0.
Rune DecodeLast(std::string_view s, std::size_t end);

// The White_Space property: \t to \r, space, U+0085, U+00A0, U+1680, U+2000 to U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000.
bool IsSpace(char32_t c);
// The simple lower-case mapping (one code point to one).
char32_t ToLower(char32_t c);
// A letter (categories L*) or a decimal digit (Nd).
bool IsWordRune(char32_t c);

// Equal, or equal after lower-casing.
inline bool FoldEq(char32_t a, char32_t b) { return a == b || ToLower(a) == ToLower(b); }

// Lower-cased by code point; bytes that are not UTF-8 are kept as they are, so the result
// serves as a comparison key.
std::string Lower(std::string_view s);
// Without the white space at both ends.
std::string_view Trim(std::string_view s);
// Code points, each invalid byte counting as one.
std::size_t RuneCount(std::string_view s);

}  // namespace vadrelo::parse::unicode
