/*
 * Tests texts against fixed forms with plain character scans instead of a regex engine. The
 * Matches functions look at shape alone and must account for the whole text, so an empty one
 * fails. ValidISODate adds the calendar through calendarDate, number and daysIn, while
 * ValidDateTime leaves the decision to the RFC 3339 parser.
 */
#include "model/patterns.hpp"

#include <cstddef>

#include "parse/rfc3339.hpp"

namespace vadrelo::model {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// True for an empty text, so callers fix the length first.
bool allDigits(std::string_view s) {
    for (char c : s) {
        if (!digit(c)) return false;
    }
    return true;
}

// The number in s[pos, pos+n) when all n are digits and it lies in [lo, hi]; else -1.
int number(std::string_view s, std::size_t pos, std::size_t n, int lo, int hi) {
    // The length test comes first because substr throws when pos lies past the end.
    if (pos + n > s.size() || !allDigits(s.substr(pos, n))) return -1;
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v * 10 + (s[pos + i] - '0');
    return v >= lo && v <= hi ? v : -1;
}

// Consumes one run of digits starting at pos; false when there is none.
bool digitRun(std::string_view s, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < s.size() && digit(s[pos])) ++pos;
    return pos > start;
}

// month must be 1 to 12, as it indexes the table. 2024 and 2000 give 29 days for February, 1900
// gives 28.
int daysIn(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// A real calendar date as YYYY-MM-DD at the front of s.
bool calendarDate(std::string_view s) {
    if (s.size() < 10 || s[4] != '-' || s[7] != '-') return false;
    const int year = number(s, 0, 4, 0, 9999);
    const int month = number(s, 5, 2, 1, 12);
    // Must precede daysIn, which would index outside its table for a month of -1. For 2023-02-29
    // daysIn gives 28, so number returns -1 and the date is refused.
    if (year < 0 || month < 0) return false;
    return number(s, 8, 2, 1, daysIn(year, month)) >= 0;
}

}  // namespace

bool MatchesMachineID(std::string_view s) {
    // Upper-case hex digits are refused.
    if (s.size() != 64) return false;
    for (char c : s) {
        if (!digit(c) && !(c >= 'a' && c <= 'f')) return false;
    }
    return true;
}

bool MatchesOSVersion(std::string_view s) {
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            // The fourth part is optional. "10.0.22631" ends here and passes; "10.0" ends one part
            // earlier and fails on the next line, and "10.0.22631." fails for want of digits after
            // the dot.
            if (pos == s.size() && part == 3) return true;
            if (pos >= s.size() || s[pos] != '.') return false;
            ++pos;
        }
        if (!digitRun(s, pos)) return false;
    }
    return pos == s.size();
}

// 2024-99-99 passes here but not in ValidISODate.
bool MatchesISODate(std::string_view s) {
    return s.size() == 10 && allDigits(s.substr(0, 4)) && s[4] == '-' && allDigits(s.substr(5, 2)) && s[7] == '-' &&
           allDigits(s.substr(8, 2));
}

bool MatchesVolumeMount(std::string_view s) { return s.size() == 2 && s[0] >= 'A' && s[0] <= 'Z' && s[1] == ':'; }

bool ValidISODate(std::string_view s) { return MatchesISODate(s) && calendarDate(s); }

bool ValidDateTime(std::string_view s) { return parse::ParseRFC3339(s).has_value(); }

}  // namespace vadrelo::model
