#include "parse/compose.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vadrelo::parse::unicode {
namespace {

// Expected forms as Python's unicodedata.normalize("NFC", ...) gives them.
TEST(ComposeTest, ComposedForm) {
    struct Case {
        std::string in, want;
    };
    const std::vector<Case> cases = {
        {"jnova\u0301k", "jnov\u00e1k"},
        {"Dvor\u030ca\u0301k", "Dvo\u0159\u00e1k"},
        {"A\u030a", "\u00c5"},
        {"u\u0308\u0304", "\u01d6"},  // a composite composes further
        // Marks in either order come out in canonical order; the lower class joins first.
        {"e\u0301\u0323", "\u1eb9\u0301"},
        {"e\u0323\u0301", "\u1eb9\u0301"},
        {"s\u0323\u0307", "\u1e69"},
        // A second mark of the same class is blocked by the first.
        {"a\u0301\u0301", "\u00e1\u0301"},
        // A mark with no letter before it stays.
        {"\u0301abc", "\u0301abc"},
        // A composed letter is taken apart when a mark follows it; a singleton is replaced.
        {"\u212b\u0301", "\u01fa"},
        // Excluded compositions stay decomposed.
        {"\u0915\u093c", "\u0915\u093c"},
        {"\u1100\u1161\u11a8", "\uac01"},
        // Stray bytes are kept and stop a sequence; a real replacement character is kept too.
        {"a\xff\u0301", "a\xff\u0301"},
        {"\xc3"
         "a\u0301",
         "\xc3\u00e1"},
        {"\ufffd\u0301", "\ufffd\u0301"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Compose(c.in), c.want);
        EXPECT_TRUE(c.in.empty() || MayCompose(c.in) || Compose(c.in) == c.in);
    }
}

TEST(ComposeTest, MayComposeOnlyWithJoiningCodePoints) {
    struct Case {
        std::string in;
        bool may;
    };
    const std::vector<Case> cases = {
        {"plain ASCII", false},   {"P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148", false},
        {"\xcc\xff\xcd", false},  // bytes from 0xCC on that decode to nothing
        {"\u212a \u0130", false}, {"\u0436\u0451\u043b\u0442\u044b\u0439", false},
        {"jnova\u0301k", true},   {"\u09c7\u09be", true},  // a second element of class 0
        {"\u1100\u1161", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(MayCompose(c.in), c.may);
    }
}

}  // namespace
}  // namespace vadrelo::parse::unicode
