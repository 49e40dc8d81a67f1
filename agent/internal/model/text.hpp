// Text helpers of the sanitiser: UTF-8 decoding, cleaning and cutting on code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vadrelo::model {

// One step of UTF-8 decoding: the code point at the front and its length in bytes. A byte
// that does not start a valid sequence (overlong forms, surrogates and values above
// U+10FFFF included) gives valid == false and length 1.
struct Rune {
    char32_t cp = 0;
    std::size_t len = 1;
    bool valid = false;
};
Rune DecodeRune(std::string_view s, std::size_t pos);

// The first n code points of text; an invalid byte counts as one code point.
std::string TruncateRunes(std::string_view text, int n);

// Drops invalid UTF-8 and control characters, turns tab, line feed and carriage return into
// spaces and trims white space; pure printable ASCII is returned unchanged.
std::string cleanText(std::string_view text);

// True when neither cleaning nor cutting to max code points would change the text: the
// common case, which the sanitiser then passes on without rebuilding it.
bool cleanAndWithin(std::string_view text, int max);

}  // namespace vadrelo::model
