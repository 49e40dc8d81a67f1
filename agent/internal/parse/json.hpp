// JSON that comes from outside the program: service answers and browser files.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vadrelo::parse {

// Deeper than any answer or profile file we read, and shallow enough that the library's
// recursive walks (copying, comparing, writing) stay well inside a 32-bit thread's stack.
inline constexpr int kMaxJSONDepth = 64;

// The value of a JSON text, or a discarded value (is_discarded()) when the text is not JSON
// or nests arrays and objects more than maxDepth levels. Text is decoded leniently: bytes
// that are not UTF-8 and escaped lone surrogates become U+FFFD instead of failing the whole
// text, so one bad string costs only its bad characters.
nlohmann::json ReadJSON(std::string_view text, int maxDepth = kMaxJSONDepth);

// The text with every invalid UTF-8 sequence and every escaped unpaired surrogate replaced
// by U+FFFD; everything else is unchanged.
std::string LenientJSONText(std::string_view text);

}  // namespace vadrelo::parse
