// The leading run of a UTF-8 text that the finishing steps can pass over without decoding:
// printable ASCII and two-byte characters, most letters of Latin, Greek and Cyrillic.
#pragma once

#include <cstddef>
#include <string_view>

namespace vadrelo::parse {

struct LatinRun {
    std::size_t bytes = 0;  // ends on a character boundary
    std::size_t runes = 0;  // code points in those bytes
    unsigned seen = 0;      // bit k: the run holds watch byte k
};

// A leading run of s made only of printable ASCII (0x20 to 0x7E) and valid two-byte
// sequences whose lead byte is at least 0xC2 and below leadEnd (taken as at most 0xE0),
// without the soft hyphen (C2 AD). It is found sixteen bytes at a time where the target has
// vector instructions and may stop short of the longest such run (by at most the sixteen
// bytes where that run ends, and not at all for a text of sixteen bytes or more that is one
// run): callers go on from its end with their own loop. Elsewhere it is empty, as a loop of
// plain arithmetic would cost more than those loops. On the way it tells whether the run
// holds the watch bytes (printable ASCII other than the space; a NUL watches nothing).
LatinRun LatinPrefix(std::string_view s, unsigned char leadEnd, char watch0 = 0, char watch1 = 0);

}  // namespace vadrelo::parse
