#include "parse/invisible.hpp"

#include <algorithm>
#include <iterator>

#include "parse/unicode_tables.hpp"

namespace vadrelo::parse::unicode {

namespace {

// Sorted, disjoint.
constexpr Range kInvisible[] = {
    {0x00AD, 0x00AD},    // soft hyphen
    {0x061C, 0x061C},    // Arabic letter mark
    {0x180E, 0x180E},    // Mongolian vowel separator
    {0x200B, 0x200F},    // zero-width space, non-joiner, joiner; left-to-right and right-to-left marks
    {0x202A, 0x202E},    // bidi embeddings and overrides
    {0x2060, 0x2064},    // word joiner, invisible operators
    {0x2066, 0x2069},    // bidi isolates
    {0x3164, 0x3164},    // Hangul filler
    {0xFEFF, 0xFEFF},    // byte-order mark, zero-width no-break space
    {0xE0000, 0xE007F},  // tag characters
};

}  // namespace

bool IsInvisible(char32_t c) {
    if (c < 0x061C) return c == 0x00AD;  // Latin, Greek, Cyrillic: one comparison
    const Range* it = std::upper_bound(std::begin(kInvisible), std::end(kInvisible), c,
                                       [](char32_t v, const Range& r) { return v < r.lo; });
    return it != std::begin(kInvisible) && c <= (it - 1)->hi;
}

}  // namespace vadrelo::parse::unicode
