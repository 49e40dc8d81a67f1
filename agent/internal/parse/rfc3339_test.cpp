/*
 * Checks the way from text to instant and back. The grammar table runs ParseRFC3339 and then
 * ToTimePoint, so one expected number covers both the fields and the offset. Separate tests cover
 * dates that parse but lie outside the clock, the formatter's cut to whole seconds, and the round
 * trip.
 */
#include "parse/rfc3339.hpp"

#include <gtest/gtest.h>

namespace vadrelo::parse {
namespace {

using namespace std::chrono;

// The grammar, each case with the instant it stands for (nullopt: rejected).
TEST(ParseRFC3339, Grammar) {
    struct Case {
        const char* in;
        // Milliseconds since the Unix epoch, after the offset is applied: "08:30:00.5-11:30" is
        // 20:00:00.5 UTC, hence 1714593600500.
        std::optional<int64_t> unixMillis;
    } cases[] = {
        {"2026-12-20T14:21:04Z", 1797776464000},
        {"1970-01-01T00:00:00Z", 0},
        {"2026-12-20T15:21:04+01:00", 1797776464000},
        {"2026-12-20T13:21:04.999-01:00", 1797776464999},
        {"2024-05-01T08:30:00.5-11:30", 1714593600500},
        {"2024-05-01T08:30:00.1234567891234Z", 1714552200123},  // digits past nanoseconds ignored
        {"2024-02-29T00:00:00Z", 1709164800000},
        {"2024-05-01T08:30:00-00:00", 1714552200000},
        {"2024-05-01T08:30:00+23:59", 1714465860000},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2026-04-31T00:00:00Z", std::nullopt},
        {"2024-13-01T08:30:00Z", std::nullopt},
        {"2024-00-01T08:30:00Z", std::nullopt},
        {"2024-05-00T08:30:00Z", std::nullopt},
        {"2024-05-01T24:00:00Z", std::nullopt},
        {"2024-05-01T08:60:00Z", std::nullopt},
        {"2024-05-01T08:30:60Z", std::nullopt},  // no leap seconds
        {"2024-05-01t08:30:00z", std::nullopt},  // upper case only
        {"2024-05-01 08:30:00Z", std::nullopt},
        {"2024-05-01T08:30Z", std::nullopt},
        {"2024-05-01T08:30:00", std::nullopt},
        {"2024-05-01T08:30:00.Z", std::nullopt},
        {"2024-05-01T08:30:00+0200", std::nullopt},
        {"2024-05-01T08:30:00+24:00", std::nullopt},
        {"2024-05-01T08:30:00+02:60", std::nullopt},
        {"2024-05-01T08:30:00+02:00:00", std::nullopt},
        {"2024-05-01T08:30:00Zjunk", std::nullopt},
        {" 2024-05-01T08:30:00Z", std::nullopt},
        {"2024-05-01T08:30:00Z ", std::nullopt},
        {"+024-05-01T08:30:00Z", std::nullopt},
        {"2024-5-01T08:30:00Z", std::nullopt},
        {"2024-05-01", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const auto parsed = ParseRFC3339(c.in);
        // A mismatch ends the whole test, so later rows are not run. Past this line a missing
        // value can only be an expected rejection.
        ASSERT_EQ(parsed.has_value(), c.unixMillis.has_value());
        if (!parsed) continue;
        const auto at = ToTimePoint(*parsed);
        ASSERT_TRUE(at.has_value());
        // Floor drops what is finer than a millisecond, so the fraction .1234567891234 counts as
        // 123.
        EXPECT_EQ(floor<milliseconds>(at->time_since_epoch()).count(), *c.unixMillis);
    }
}

TEST(ToTimePoint, OutsideTheClockIsAbsent) {
    // All four are valid text, so the parser must take them and only ToTimePoint refuses. This
    // rests on a clock with nanosecond ticks; coarser ticks reach further and could represent
    // these years.
    for (const char* in :
         {"0000-01-01T00:00:00Z", "9999-12-31T23:59:59Z", "1600-01-01T00:00:00Z", "2300-01-01T00:00:00Z"}) {
        SCOPED_TRACE(in);
        const auto parsed = ParseRFC3339(in);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(ToTimePoint(*parsed), std::nullopt);
    }
}

TEST(FormatRFC3339, WholeSecondsInUTC) {
    const system_clock::time_point at{seconds{1714552200}};
    EXPECT_EQ(FormatRFC3339(at + milliseconds{999}), "2024-05-01T08:30:00Z");
    EXPECT_EQ(FormatRFC3339(system_clock::time_point{}), "1970-01-01T00:00:00Z");
    // Before the epoch, rounding toward zero would give the wrong day or time; this pins the floor
    // in the formatter.
    EXPECT_EQ(FormatRFC3339(system_clock::time_point{seconds{-1}}), "1969-12-31T23:59:59Z");
    EXPECT_EQ(FormatRFC3339(system_clock::time_point{seconds{4133980799}}), "2100-12-31T23:59:59Z");
}

TEST(FormatRFC3339, ParsesBack) {
    // The epoch, the leap day 2000-02-29, a date in 2026 and 2100-01-01. Whole seconds are needed,
    // because the formatter drops fractions and the comparison below is exact.
    for (const int64_t s : {int64_t{0}, int64_t{951782400}, int64_t{1797776464}, int64_t{4102444800}}) {
        const system_clock::time_point at{seconds{s}};
        const std::string text = FormatRFC3339(at);
        SCOPED_TRACE(text);
        const auto parsed = ParseRFC3339(text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(ToTimePoint(*parsed), at);
    }
}

}  // namespace
}  // namespace vadrelo::parse
