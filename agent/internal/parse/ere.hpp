// A small matcher of POSIX extended regular expressions, enough for the model and firmware
// patterns of the drive-family table: literals, escapes, ".", bracket classes with ranges
// and negation, groups with "|", and the quantifiers * + ? {n} {n,} {n,m}. A pattern always
// has to match the whole text, as the drive database means it.
#pragma once

#include <string_view>

namespace vadrelo::parse::detail {

// False for a text that does not match, for a pattern outside the supported subset, and
// when matching would take too many steps.
bool MatchERE(std::string_view pattern, std::string_view text);

// Whether the pattern is within the supported subset (the table's test checks every row).
bool ValidERE(std::string_view pattern);

}  // namespace vadrelo::parse::detail
