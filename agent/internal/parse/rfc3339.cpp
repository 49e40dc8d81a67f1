/*
 * Converts between RFC 3339 text and clock instants in two steps: the parser checks the
 * fixed-position fields and keeps them as written, offset included, and ToTimePoint applies the
 * offset and checks the clock's range. The formatter goes straight from an instant to UTC text.
 * Failure is an empty optional throughout, with -1 as the internal sign for a bad field.
 */
#include "parse/rfc3339.hpp"

#include <cstdio>

#include "base/ascii.hpp"

namespace vadrelo::parse {
namespace {

// The number in s[pos, pos+n) when all n are digits and it lies in [lo, hi]; else -1.
int number(std::string_view s, size_t pos, size_t n, int lo, int hi) {
    if (pos + n > s.size()) return -1;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (!base::ascii::IsDigit(s[i])) return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v >= lo && v <= hi ? v : -1;
}

}  // namespace

std::optional<DateTime> ParseRFC3339(std::string_view s) {
    // Twenty characters are the 19 of date and time plus at least one of zone, so the fixed
    // indexes here and s[19] below can be read.
    if (s.size() < 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    DateTime t;
    t.Year = number(s, 0, 4, 0, 9999);
    t.Month = number(s, 5, 2, 1, 12);
    t.Day = number(s, 8, 2, 1, 31);
    t.Hour = number(s, 11, 2, 0, 23);
    t.Minute = number(s, 14, 2, 0, 59);
    t.Second = number(s, 17, 2, 0, 59);
    if (t.Year < 0 || t.Month < 0 || t.Day < 0 || t.Hour < 0 || t.Minute < 0 || t.Second < 0) return std::nullopt;
    using namespace std::chrono;
    // Catches days the 1 to 31 range lets through, such as 2023-02-29. The casts to unsigned need
    // the negative check above.
    if (!year_month_day{year{t.Year}, month{unsigned(t.Month)}, day{unsigned(t.Day)}}.ok()) return std::nullopt;

    size_t pos = 19;
    if (s[pos] == '.') {
        const size_t start = ++pos;
        // The weight of the first digit: ".5" adds 5 * 100000000 ns. After nine digits the
        // division leaves 0, so further digits are read but add nothing.
        int64_t scale = 100000000;
        for (; pos < s.size() && base::ascii::IsDigit(s[pos]); ++pos) {
            t.Nanoseconds += (s[pos] - '0') * scale;
            scale /= 10;
        }
        if (pos == start) return std::nullopt;
    }
    const std::string_view zone = s.substr(pos);
    if (zone == "Z") return t;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return std::nullopt;
    const int hours = number(zone, 1, 2, 0, 23), minutes = number(zone, 4, 2, 0, 59);
    if (hours < 0 || minutes < 0) return std::nullopt;
    // "-11:30" gives -690. ToTimePoint subtracts this, so 08:30 at that offset is 20:00 UTC.
    t.OffsetMinutes = (zone[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
    return t;
}

std::optional<std::chrono::system_clock::time_point> ToTimePoint(const DateTime& t) {
    using namespace std::chrono;
    const year_month_day date{year{t.Year}, month{unsigned(t.Month)}, day{unsigned(t.Day)}};
    if (!date.ok()) return std::nullopt;
    // Whole seconds first: they cannot overflow for any four-digit year, and the clock's
    // range (about 1678 to 2262 with nanosecond ticks) is checked before converting.
    const seconds at = sys_days{date}.time_since_epoch() + hours{t.Hour} + minutes{t.Minute} + seconds{t.Second} -
                       minutes{t.OffsetMinutes};
    // The spare second at each end leaves room for the fraction, which is added after the range
    // check.
    constexpr seconds lo = duration_cast<seconds>(system_clock::duration::min()) + seconds{1};
    constexpr seconds hi = duration_cast<seconds>(system_clock::duration::max()) - seconds{1};
    if (at < lo || at > hi || t.Nanoseconds < 0 || t.Nanoseconds > 999999999) return std::nullopt;
    return system_clock::time_point{duration_cast<system_clock::duration>(at) +
                                    duration_cast<system_clock::duration>(nanoseconds{t.Nanoseconds})};
}

std::string FormatRFC3339(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    // Floor, not truncation: one second before the epoch must fall on 1969-12-31 at 23:59:59, not
    // on day 0 with a negative time.
    const auto secs = floor<seconds>(t);
    const auto day = floor<days>(secs);
    const year_month_day ymd{day};
    const hh_mm_ss hms{secs - day};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buf;
}

}  // namespace vadrelo::parse
