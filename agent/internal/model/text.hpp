// Text helpers of the sanitiser: UTF-8 decoding, cleaning and cutting on code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "parse/utf8.hpp"

namespace vadrelo::model {

using parse::DecodeRune;
using parse::Rune;

// The first n code points of text; an invalid byte counts as one code point.
std::string TruncateRunes(std::string_view text, int n);

// Drops invalid UTF-8, control and invisible characters (parse/invisible.hpp), turns tab,
// line feed and carriage return into spaces and trims white space; pure printable ASCII is
// returned unchanged.
std::string cleanText(std::string_view text);

// True when neither cleaning nor cutting to max code points would change the text: the
// common case, which the sanitiser then passes on without rebuilding it.
bool cleanAndWithin(std::string_view text, int max);

}  // namespace vadrelo::model
