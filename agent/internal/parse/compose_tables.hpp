#pragma once

#include <cstddef>
#include <cstdint>

#include "parse/unicode_tables.hpp"

namespace vadrelo::parse::unicode {

// cp decomposes to first, second (0 for a single code point); 21 bits each, cp in the
// highest, so that the table sorted by cp is sorted by bits. Packed: the table is large.
struct Decomposition {
    std::uint64_t bits;
    char32_t cp() const { return static_cast<char32_t>(bits >> 42); }
    char32_t first() const { return static_cast<char32_t>(bits >> 21 & 0x1FFFFF); }
    char32_t second() const { return static_cast<char32_t>(bits & 0x1FFFFF); }
};

struct ClassRange {
    char32_t lo;
    std::uint16_t span;  // hi - lo
    std::uint8_t ccc;    // canonical combining class, never 0 here
    char32_t hi() const { return lo + span; }
};

extern const Decomposition Decompositions[];
extern const std::size_t DecompositionCount;
// The decompositions of two code points that compose back, as indexes into
// Decompositions, sorted by first, then second.
extern const std::uint16_t Compositions[];
extern const std::size_t CompositionCount;
extern const ClassRange CombiningClasses[];
extern const std::size_t CombiningClassCount;
// Code points of class 0 that compose with the one before them.
extern const Range Joiners[];
extern const std::size_t JoinerCount;

}  // namespace vadrelo::parse::unicode
