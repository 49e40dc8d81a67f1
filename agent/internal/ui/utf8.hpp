// UTF-8 decoding and encoding by code point, as text shaping needs it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vadrelo::ui {

// The code points of s; bytes that do not form valid UTF-8 (overlong forms and surrogates
// included) are dropped one at a time.
std::u32string Decode(std::string_view s);

std::string Encode(std::u32string_view s);

// Decodes the code point starting at byte i of s into cp; returns its length in bytes, or 0
// when the byte at i starts no valid sequence.
std::size_t DecodeAt(std::string_view s, std::size_t i, char32_t& cp);

// Number of code points of s, counted as Decode would see them.
std::size_t CodePoints(std::string_view s);

}  // namespace vadrelo::ui
