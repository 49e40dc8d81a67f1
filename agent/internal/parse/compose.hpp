#pragma once

// The composed normalisation form, so that a name typed with a separate combining accent
// compares equal to the same name with the accented letter.

#include <string>
#include <string_view>

namespace vadrelo::parse::unicode {

// Whether c can join the code point before it: a combining mark, or the second of a
// pair that composes.
bool MayJoin(char32_t c);

// False when Compose(s) == s for sure: s holds no combining mark and nothing that joins
// the code point before it. Reads bytes only until the first one from 0xCC on.
bool MayCompose(std::string_view s);

// The canonical composition of s. Bytes that are not valid UTF-8 are kept as they are and
// end a combining sequence.
std::string Compose(std::string_view s);

}  // namespace vadrelo::parse::unicode
