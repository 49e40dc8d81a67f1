/*
 * Checks the date, time and version helpers against fixed inputs, mostly as tables in which an
 * empty expected text means that the input must be refused. The two FILETIME tests depend on the
 * local zone of the machine, so the expected wall clock is worked out from the reported offset
 * instead of being written down. The remaining tests need no such care, since their results do not
 * depend on a zone.
 */
#include "parse/dates.hpp"

#include <gtest/gtest.h>

namespace vadrelo::parse {
namespace {

// The leap-day rows cover the century rule: 2000 divides by 400 and has a 29 February, while 2100
// divides by 100 but not by 400 and has none.
TEST(DatesTest, IsoDate) {
    struct Case {
        int y, m, d;
        const char* want;
    };
    const Case cases[] = {
        {2024, 2, 29, "2024-02-29"},
        {2021, 2, 29, ""},
        {2000, 2, 29, "2000-02-29"},
        {2100, 2, 29, ""},
        {1979, 12, 31, ""},
        {1980, 1, 1, "1980-01-01"},
        {2100, 12, 31, "2100-12-31"},
        {2101, 1, 1, ""},
        {2023, 4, 31, ""},
        {2023, 0, 1, ""},
        {2023, 13, 1, ""},
        {2023, 1, 0, ""},
        {2023, 1, 32, ""},
        {-5, 1, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_EQ(isoDate(c.y, c.m, c.d), c.want);
        // The same row serves both functions: validDate must be false exactly where isoDate is
        // expected to be empty.
        EXPECT_EQ(validDate(c.y, c.m, c.d), *c.want != '\0');
    }
}

TEST(DatesTest, UninstallDate) {
    struct Case {
        const char* in;
        const char* want;
    };
    // Signs are the subtle rows. In "2023-+1-15" the month field is "+1", which fills its two
    // characters and reads as 1, whereas "-1" in the same place is no month.
    const Case cases[] = {
        {"20230115", "2023-01-15"},
        {" 2023-01-15 ", "2023-01-15"},
        {"\t20230115\r\n", "2023-01-15"},
        {"15.01.2023", ""},
        {"2023/01/15", ""},
        {"20231315", ""},
        {"2023-1-15", ""},
        {"2023011", ""},
        {"", ""},
        {"+0230115", ""},
        {"2023-01-1x", ""},
        {"19000101", ""},
        {"2023 0115", ""},
        {"2023+1-15", ""},
        {"2023-+1-15", "2023-01-15"},
        {"2023--1-15", ""},
        {"2023-01-+", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(UninstallDate(c.in), c.want);
    }
}

TEST(DatesTest, FiletimeToTime) {
    EXPECT_FALSE(FiletimeToTime(0).has_value());
    // This constant is 1970-01-01 UTC in 100 ns ticks since 1601, so one tick less lies before the
    // Unix epoch.
    EXPECT_FALSE(FiletimeToTime(116444736000000000ULL - 1).has_value());
    // The epoch itself lies before 1980 in every zone.
    EXPECT_FALSE(FiletimeToTime(116444736000000000ULL).has_value());
    EXPECT_FALSE(FiletimeToTime(~0ULL).has_value());

    // 2024-03-01T12:00:00Z plus 0.9999999 s: fractions are dropped.
    const uint64_t ft = 116444736000000000ULL + 1709294400ULL * 10000000ULL + 9999999ULL;
    const auto t = FiletimeToTime(ft);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->Unix, 1709294400);
    EXPECT_EQ(t->Year, 2024);
    EXPECT_EQ(t->Month, 3);
    // At noon UTC a zone twelve or more hours ahead is already on 2 March, while zones behind UTC
    // are still on 1 March.
    EXPECT_TRUE(t->Day == 1 || t->Day == 2 || (t->Month == 2 && t->Day == 29));
    // The broken-down local time and the offset describe the same instant.
    const int64_t localSeconds = t->Hour * 3600 + t->Minute * 60 + t->Second;
    // The sum is wrapped into one day: an offset of 13 hours gives 43200 + 46800 = 90000, which
    // becomes 3600, or 01:00. Adding 86400 before the second remainder keeps a negative sum from
    // giving a negative result.
    EXPECT_EQ(((12 * 3600 + t->OffsetSeconds) % 86400 + 86400) % 86400, localSeconds);
}

TEST(DatesTest, FiletimeBytesFirstEightLittleEndian) {
    // 2021-03-04 12:00 UTC: the same day in every time zone.
    constexpr uint64_t kNoon = 132593328000000000ULL;
    std::vector<uint8_t> noon;
    // Shifting by 8 * i puts the lowest byte first, the order of a registry binary value.
    for (int i = 0; i < 8; ++i) noon.push_back(static_cast<uint8_t>(kNoon >> (8 * i)));
    std::vector<uint8_t> longer = noon;
    longer.push_back(0xFF);
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        std::optional<int> wantDay;
    } cases[] = {
        {"eight bytes", noon, 4},
        {"trailing bytes ignored", longer, 4},
        {"seven bytes", std::vector<uint8_t>(noon.begin(), noon.end() - 1), std::nullopt},
        {"empty", {}, std::nullopt},
        {"zero time", std::vector<uint8_t>(8, 0), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = FiletimeToTime(c.data);
        // This has to stop the test on a mismatch, because wantDay is dereferenced below whenever
        // t has a value.
        ASSERT_EQ(t.has_value(), c.wantDay.has_value());
        if (!t) continue;
        EXPECT_EQ(t->Year, 2021);
        EXPECT_EQ(t->Month, 3);
        EXPECT_EQ(t->Day, *c.wantDay);
    }
}

TEST(DatesTest, UnixToRFC3339) {
    struct Case {
        int64_t in;
        const char* want;
    };
    // The limits are tested from both sides: the last second of 1979 and the first of 2101 give
    // nothing, their neighbours inside the range do. INT64_MAX must be refused too, not overflow
    // into a plausible year.
    const Case cases[] = {
        {0, ""},
        {-1, ""},
        {1709294400, "2024-03-01T12:00:00Z"},
        {315532799, ""},  // 1979-12-31T23:59:59Z
        {315532800, "1980-01-01T00:00:00Z"},
        {4133980799, "2100-12-31T23:59:59Z"},
        {4133980800, ""},
        {INT64_MAX, ""},
        {1420070400 + 86399, "2015-01-01T23:59:59Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(UnixToRFC3339(c.in), c.want);
    }
}

TEST(DatesTest, VersionString) {
    EXPECT_EQ(VersionString(10, 0, 19045, 0), "10.0.19045");
    EXPECT_EQ(VersionString(10, 0, 19045, 3448), "10.0.19045.3448");
    EXPECT_EQ(VersionString(5, 1, 2600, -1), "5.1.2600");
    EXPECT_EQ(VersionString(6, 1, 7601, 1), "6.1.7601.1");
}

}  // namespace
}  // namespace vadrelo::parse
