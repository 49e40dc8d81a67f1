/*
 * Checks IsInvisible against a table of code points, most of them at the edges of its ranges and
 * just outside, where a wrong bound or a slip in the binary search would show.
 */
#include "parse/invisible.hpp"

#include <gtest/gtest.h>

namespace vadrelo::parse::unicode {
namespace {

TEST(InvisibleTest, FormatCharactersAndFillersOnly) {
    struct Case {
        char32_t c;
        bool want;
    };
    // U+061B still takes the early return for small code points, while U+061C is the first to
    // reach the search. U+2065 sits alone between two listed ranges and would fail if they were
    // merged.
    const Case cases[] = {
        {0x00AC, false}, {0x00AD, true},  {0x00AE, false},  // soft hyphen between two signs
        {0x061B, false}, {0x061C, true},  {0x061D, false},  {0x180D, false},  {0x180E, true},   {0x180F, false},
        {0x200A, false}, {0x200B, true},  {0x200D, true},   {0x200F, true},   {0x2010, false},  {0x2029, false},
        {0x202A, true},  {0x202E, true},  {0x202F, false},  {0x205F, false},  {0x2060, true},   {0x2064, true},
        {0x2065, false}, {0x2066, true},  {0x2069, true},   {0x206A, false},  {0x3163, false},  {0x3164, true},
        {0x3165, false}, {0xFEFE, false}, {0xFEFF, true},   {0xFF00, false},  {0xDFFFF, false}, {0xE0000, true},
        {0xE0001, true}, {0xE0041, true}, {0xE007F, true},  {0xE0080, false}, {'a', false},     {0x00E1, false},
        {0x0301, false}, {0xFFFD, false}, {0x1F600, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsInvisible(c.c), c.want) << std::hex << "U+" << std::uint32_t(c.c);
}

}  // namespace
}  // namespace vadrelo::parse::unicode
