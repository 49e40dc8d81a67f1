/*
 * Tests the pattern matcher on its own, then the drive table built on it. The table is first
 * checked row by row for form, because a pattern outside the supported subset would match nothing
 * at run time without any error. The lookup test then runs real model names through the shipped
 * rows.
 */
#include "parse/drive_families.hpp"

#include <gtest/gtest.h>

#include "parse/ere.hpp"

namespace vadrelo::parse {
namespace {

TEST(MatchERE, Table) {
    struct Case {
        const char* pattern;
        const char* text;
        bool want;
    };
    // In "[]a]x" the first "]" is a member of the class, not its end. The row "(a*)*c" has no
    // match, yet a run of thirty letters can be split between the two stars in exponentially many
    // ways, so it also shows that the step limit ends the search.
    const Case cases[] = {
        {"FUJITSU MHY2(04|06|08|10|12|16|20|25)0BH.*", "FUJITSU MHY2120BH", true},
        {"FUJITSU MHY2(04|06|08|10|12|16|20|25)0BH.*", "FUJITSU MHY2130BH", false},
        {"FUJITSU MHY2(04|06|08|10|12|16|20|25)0BH.*", "xFUJITSU MHY2120BH", false},  // whole text only
        {"SAMSUNG SV4012H", "SAMSUNG SV4012H ", false},
        {"FUJITSU MHS20[6432]0AT(  .)?", "FUJITSU MHS2040AT", true},
        {"FUJITSU MHS20[6432]0AT(  .)?", "FUJITSU MHS2040AT  B", true},
        {"FUJITSU MHS20[6432]0AT(  .)?", "FUJITSU MHS2050AT", false},
        {"SD[A-Z0-9]{2}[NO][A-Z0-9]{3}-?[0-9]{3}[GT]-?1[A-Z0-9]{3}", "SD8SNAT1-256G-1006", true},
        {"SD[A-Z0-9]{2}[NO][A-Z0-9]{3}-?[0-9]{3}[GT]-?1[A-Z0-9]{3}", "SD8SNAT1256G1006", true},
        {"SD[A-Z0-9]{2}[NO][A-Z0-9]{3}-?[0-9]{3}[GT]-?1[A-Z0-9]{3}", "SD8SNAT1-256G-100", false},
        {"INTEL SSDSC2BA(200G|400G|800G|012T)4.?", "INTEL SSDSC2BA400G4", true},
        {"a{2,}b", "aaab", true},
        {"a{2,}b", "ab", false},
        {"a{1,2}b", "aaab", false},
        {"[^0-9]+", "abc", true},
        {"[^0-9]+", "a1c", false},
        {"[]a]x", "]x", true},
        {"x\\.y", "x.y", true},
        {"x\\.y", "xzy", false},
        {"(a|)b", "b", true},
        {"(a*)*b", "aaab", true},
        {"(a*)*c", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"", "", true},
        {"", "a", false},
        {".*", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(detail::MatchERE(c.pattern, c.text), c.want);
    }
}

TEST(MatchERE, PatternsOutsideTheSubsetMatchNothing) {
    // These are unbalanced or unclosed forms, a quantifier with nothing before it, a reversed
    // count or range, a trailing backslash, an anchor, and a count above 255.
    for (const char* p : {"(ab", "ab)", "[ab", "*a", "a{2", "a{3,1}", "a\\", "^a", "[z-a]", "a{300}"}) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(detail::ValidERE(p));
        EXPECT_FALSE(detail::MatchERE(p, "a"));
    }
    // Forty nested groups are well formed but exceed the depth limit of 16.
    EXPECT_FALSE(detail::ValidERE(std::string(40, '(') + std::string(40, ')')));
}

TEST(DriveFamilies, EveryRowIsWellFormed) {
    size_t at = 0, rows = 0;
    detail::DriveFamilyRow row;
    while (detail::NextDriveFamilyRow(at, row)) {
        ++rows;
        EXPECT_TRUE(detail::ValidERE(row.model)) << "row " << rows << ": " << row.model;
        EXPECT_TRUE(detail::ValidERE(row.firmware)) << "row " << rows << ": " << row.firmware;
        // Reading the first letter needs no length check, as NextDriveFamilyRow does not return a
        // row with an empty code.
        EXPECT_NE(std::string_view("hwm2sn").find(row.code[0]), std::string_view::npos) << "row " << rows;
        EXPECT_EQ(row.code.find_first_not_of("hwm2snrp"), std::string_view::npos) << "row " << rows;
    }
    EXPECT_EQ(at, std::string_view(detail::DriveFamilies).size()) << "a malformed row ends the table early";
    // Without a lower bound an empty table would pass, since the loop above would check nothing.
    EXPECT_GT(rows, 50u);
}

TEST(DriveFamilies, Lookup) {
    struct Case {
        const char* model;
        const char* firmware;
        HoursUnit hours;
        bool realloc, pending;
    };
    // A result of hours, false, false is also what a drive without a matching row gets. The OCZ
    // row differs from it in the pending flag alone, which shows that the flag is read apart from
    // the hours unit.
    const Case cases[] = {
        {"WDC WD10EZEX-08WN4A0", "", HoursUnit::hours, false, false},
        {"  FUJITSU MHZ2250BJ G2  ", "", HoursUnit::minutes, false, false},  // trimmed
        {"SAMSUNG SV4012H", "", HoursUnit::halfMinutes, false, false},
        {"SAMSUNG HM160JI", "AD100-16", HoursUnit::halfMinutes, false, false},
        {"FUJITSU MHV2080AH", "", HoursUnit::seconds, false, false},
        {"Maxtor 6Y080L0", "YAR41BW0", HoursUnit::minutes, false, false},
        {"OCZ-VERTEX450", "", HoursUnit::hours, false, true},
        {"fujitsu mhz2250bj", "", HoursUnit::hours, false, false},  // compared case by case, as the database does
        {"", "", HoursUnit::hours, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // The lookup trims its arguments itself, so the texts are passed as they stand, blanks
        // included.
        const auto f = FindDriveFamily(c.model, c.firmware);
        EXPECT_EQ(f.hours, c.hours);
        EXPECT_EQ(f.reallocatedNotCount, c.realloc);
        EXPECT_EQ(f.pendingNotCount, c.pending);
    }
}

}  // namespace
}  // namespace vadrelo::parse
