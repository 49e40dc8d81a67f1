// UTF-8 by code point: the one strict decoder and encoder every module uses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vadrelo::parse {

// One step of UTF-8 decoding: the code point at the front and its length in bytes. A byte
// that does not start a valid sequence (overlong forms, surrogates and values above
// U+10FFFF included) gives valid == false and length 1.
struct Rune {
    char32_t cp = 0;
    std::size_t len = 1;
    bool valid = false;
};
Rune DecodeRune(std::string_view s, std::size_t pos);

// Appends the UTF-8 form of a code point (callers pass scalar values only).
void AppendUTF8(std::string& out, char32_t cp);

}  // namespace vadrelo::parse
