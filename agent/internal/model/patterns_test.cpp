// libstdc++'s <regex> trips a false -Wmaybe-uninitialized under optimisation.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "model/patterns.hpp"

#include <functional>
#include <random>
#include <regex>

#include <gtest/gtest.h>

#include "model/value_sets.hpp"

namespace vadrelo::model {
namespace {

// The rejected rows each depart from a valid form in one respect, such as a missing zone, an
// offset without its colon or a fraction without digits. Second 60 and lower-case "t" and "z" are
// refused too, although RFC 3339 has room for them, so the matcher is deliberately pinned to the
// narrower form.
TEST(ValidDateTime, Table) {
    struct Case {
        std::string in;
        bool want;
    };
    const Case cases[] = {
        {"2024-05-01T08:30:00Z", true},
        {"2024-05-01T08:30:00+02:00", true},
        {"2024-05-01T08:30:00.123Z", true},
        {"2024-05-01T08:30:00.5-11:30", true},
        {"2024-02-29T00:00:00Z", true},
        {"2023-02-29T00:00:00Z", false},
        {"2024-05-01 08:30:00Z", false},
        {"2024-05-01T08:30Z", false},
        {"2024-05-01T08:30:00", false},
        {"2024-05-01T24:00:00Z", false},
        {"2024-05-01T08:60:00Z", false},
        {"2024-05-01T08:30:60Z", false},
        {"2024-13-01T08:30:00Z", false},
        {"2024-05-01T08:30:00.Z", false},
        {"2024-05-01T08:30:00+0200", false},
        {"2024-05-01T08:30:00+24:00", false},
        {"2024-05-01t08:30:00z", false},
        {"2024-05-01T08:30:00Z ", false},
        {"yesterday", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // The expectation sits on one line for the whole table, so the trace is what tells a
        // failing row from the others.
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ValidDateTime(c.in), c.want);
    }
}

TEST(ValidISODate, Table) {
    struct Case {
        std::string in;
        bool want;
    };
    // The century rows pin the full leap-year rule: 2000 is divisible by 400 and has a 29
    // February, while 1900 is divisible by 100 but not by 400 and has none.
    const Case cases[] = {
        {"2024-01-02", true},  {"2000-02-29", true},  {"1900-02-29", false},  {"2023-02-30", false},
        {"20230215", false},   {"2024/01/02", false}, {"2024-1-02", false},   {"2024-00-10", false},
        {"2024-04-31", false}, {"2024-12-31", true},  {" 2024-12-31", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ValidISODate(c.in), c.want);
    }
}

// The hand matchers must accept exactly what the published patterns accept.
TEST(Patterns, HandMatchersAgreeWithTheirRegularExpressions) {
    struct Pair {
        std::string_view pattern;
        std::function<bool(std::string_view)> match;
        // Characters for the random edits. They mix accepted ones with near misses, such as "A",
        // "F" and "g" beside the hex digits, so that edits produce matches as well as failures.
        std::string alphabet;
        std::vector<std::string> seeds;
    };
    const std::string hex = "0123456789abcdef";
    const std::vector<Pair> pairs = {
        {MachineIDPattern,
         MatchesMachineID,
         hex + "AFg",
         {std::string(64, 'a'), std::string(63, '0'), std::string(65, 'f')}},
        {OSVersionPattern,
         MatchesOSVersion,
         "0129.",
         {"10.0", "10.0.22631", "10.0.22631.3447", "1.2.3.4.5", "1..2.3", ".1.2.3", "1.2.3."}},
        {ISODatePattern, MatchesISODate, "0129-", {"2024-01-02", "2024-1-02", "20240102"}},
        {VolumeMountPattern, MatchesVolumeMount, "ACZac:\\", {"C:", "c:", "C:\\", "CC:", "\\\\?\\Volume{x}"}},
    };
    // A fixed seed makes each run try the same inputs, so a disagreement can be reproduced.
    std::mt19937 rng(7);
    for (const Pair& p : pairs) {
        const std::regex re{std::string(p.pattern)};
        std::vector<std::string> inputs = p.seeds;
        for (int i = 0; i < 3000; ++i) {
            std::string s = p.seeds[rng() % p.seeds.size()];
            const int edits = 1 + static_cast<int>(rng() % 3);
            for (int e = 0; e < edits; ++e) {
                const char c = p.alphabet[rng() % p.alphabet.size()];
                // The position may equal the length, which is a valid place to insert but not to
                // replace or erase; those two edits then leave the text as it is.
                const size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
                switch (rng() % 3) {
                case 0: s.insert(at, 1, c); break;
                case 1:
                    if (at < s.size()) s[at] = c;
                    break;
                default:
                    if (at < s.size()) s.erase(at, 1);
                }
            }
            inputs.push_back(s);
        }
        for (const std::string& s : inputs) {
            SCOPED_TRACE(std::string(p.pattern) + " on " + s);
            // The search may match anywhere in the text, so only the pattern's own anchors tie it
            // to the whole input, and the hand matcher must honour them in the same way.
            EXPECT_EQ(p.match(s), std::regex_search(s, re));
        }
    }
}

TEST(ValueSets, MembershipIsExactAndCaseSensitive) {
    EXPECT_TRUE(InEnum("sk", sets::Locale));
    EXPECT_FALSE(InEnum("SK", sets::Locale));
    EXPECT_FALSE(InEnum("sk ", sets::Locale));
    EXPECT_FALSE(InEnum("", sets::ServiceStart));
    EXPECT_TRUE(InEnum("auto_delayed", sets::ServiceStart));
}

}  // namespace
}  // namespace vadrelo::model
