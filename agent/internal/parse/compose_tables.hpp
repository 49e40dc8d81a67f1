#pragma once

#include <cstddef>
#include <cstdint>

#include "parse/unicode_tables.hpp"

namespace vadrelo::parse::unicode {

// cp decomposes to first, second (0 for a single code point); sorted by cp.
struct Decomposition {
    char32_t cp, first, second;
};

// first followed by second composes to composed; sorted by first, then second.
struct Composition {
    char32_t first, second, composed;
};

struct ClassRange {
    char32_t lo, hi;
    std::uint8_t ccc;  // canonical combining class, never 0 here
};

extern const Decomposition kDecompositions[];
extern const std::size_t kDecompositionCount;
extern const Composition kCompositions[];
extern const std::size_t kCompositionCount;
extern const ClassRange kCombiningClasses[];
extern const std::size_t kCombiningClassCount;
// Code points of class 0 that compose with the one before them.
extern const Range kJoiners[];
extern const std::size_t kJoinerCount;

}  // namespace vadrelo::parse::unicode
