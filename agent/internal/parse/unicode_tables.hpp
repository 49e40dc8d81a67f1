#pragma once

#include <cstddef>
#include <cstdint>

namespace vadrelo::parse::unicode {

// lower(c) = c + delta for c = lo, lo + stride, ..., hi.
struct CaseRun {
    char32_t lo, hi;
    std::uint8_t stride;
    std::int32_t delta;
};

struct Range {
    char32_t lo, hi;
};

extern const CaseRun CaseRuns[];
extern const std::size_t CaseRunCount;
// Letters (categories L*) and decimal digits (Nd), merged and sorted.
extern const Range WordRanges[];
extern const std::size_t WordRangeCount;

}  // namespace vadrelo::parse::unicode
