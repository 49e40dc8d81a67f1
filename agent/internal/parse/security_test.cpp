/*
 * Checks the two converters of Windows update times against literal RFC 3339 results, where an
 * empty string means rejected. The tables sit on the edges: blanks around the text, years just
 * outside the accepted span, and days at and beyond both limits.
 */
#include "parse/security.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace vadrelo::parse {
namespace {

TEST(WUTime, Grammar) {
    const std::pair<const char*, const char*> cases[] = {
        {"2023-11-02 14:05:00", "2023-11-02T14:05:00Z"},
        {"  2024-03-05 07:08:09 ", "2024-03-05T07:08:09Z"},
        {"1601-01-01 00:00:00", ""},
        {"2101-01-01 00:00:00", ""},
        {"2023-02-30 10:00:00", ""},
        {"2023-11-02 24:00:00", ""},
        {"2023-11-02T14:05:00", ""},
        {"2023-11-02 14:05", ""},
        {"2023-1-02 14:05:00", ""},
        {"", ""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(WUTime(in), want) << in;
}

TEST(OLEDate, Range) {
    // 45000.5 less 25569, the epoch's day number, is 19431.5 days: noon on 2023-03-15.
    EXPECT_EQ(OLEDateToRFC3339(45000.5), "2023-03-15T12:00:00Z");
    // Nine tenths of a second past noon: the seconds are cut, not rounded.
    EXPECT_EQ(OLEDateToRFC3339(45000.5 + 0.9 / 86400), "2023-03-15T12:00:00Z");
    EXPECT_EQ(OLEDateToRFC3339(45000.5 - 0.1 / 86400), "2023-03-15T11:59:59Z");
    EXPECT_EQ(OLEDateToRFC3339(29221), "1980-01-01T00:00:00Z");
    EXPECT_EQ(OLEDateToRFC3339(29220.99), "");
    EXPECT_EQ(OLEDateToRFC3339(73415), "2100-12-31T00:00:00Z");
    // The upper limit is the start of day 73415 itself, so noon of that day is already outside.
    EXPECT_EQ(OLEDateToRFC3339(73415.5), "");
    EXPECT_EQ(OLEDateToRFC3339(73416), "");
    EXPECT_EQ(OLEDateToRFC3339(0), "");
    // NaN compares false with everything, so the range check has to be written to reject whatever
    // is not proven inside.
    EXPECT_EQ(OLEDateToRFC3339(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(OLEDateToRFC3339(std::numeric_limits<double>::infinity()), "");
}

}  // namespace
}  // namespace vadrelo::parse
