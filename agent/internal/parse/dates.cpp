/*
 * Turns raw dates and timestamps into checked values or text. Digit strings are parsed and must
 * name a real calendar day, FILETIME counts become local time with its offset from UTC, and Unix
 * seconds become RFC 3339 text. Years outside 1980 to 2100 give an empty result on all of these
 * paths. Version numbers are merely joined with dots.
 */
#include "parse/dates.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "base/ascii.hpp"
#include "parse/bytes.hpp"
#include "parse/rfc3339.hpp"

namespace vadrelo::parse {
namespace {

constexpr uint64_t kUnixEpochFiletime = 116444736000000000ULL;

bool plausibleYear(int year) { return year >= 1980 && year <= 2100; }

// Local broken-down time; msvcrt's localtime keeps its buffer per thread, so it is
// safe there, while POSIX needs the reentrant form.
bool localTime(int64_t unix, std::tm& out) {
    std::time_t t = static_cast<std::time_t>(unix);
    // Where time_t is narrower than 64 bits, a changed value means the time does not fit.
    if (static_cast<int64_t>(t) != unix) return false;
#ifdef _WIN32
    const std::tm* r = std::localtime(&t);
    if (!r) return false;
    out = *r;
    return true;
#else
    return localtime_r(&t, &out) != nullptr;
#endif
}

// Offset of the local zone east of UTC at the given broken-down local time.
int localOffset(int64_t unix, const std::tm& local) {
    using namespace std::chrono;
    const sys_days d = year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday;
    // Reads the local fields as if they were UTC; the distance to the real time is the offset.
    // Unix time 0 shown locally as 01:00:00 on the same day gives 3600.
    const int64_t asUtc = d.time_since_epoch().count() * 86400LL + local.tm_hour * 3600 + local.tm_min * 60 +
                          local.tm_sec;
    return static_cast<int>(asUtc - unix);
}

}  // namespace

std::optional<int> decimal(std::string_view s) {
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    // With the sign already removed, requiring digits rejects a second sign such as "+-5".
    if (s.empty() || !std::all_of(s.begin(), s.end(), base::ascii::IsDigit)) return std::nullopt;
    int v = 0;
    // The magnitude is parsed before the sign is applied, so -2147483648 is refused as too large
    // for int.
    if (std::from_chars(s.data(), s.data() + s.size(), v).ec != std::errc{}) return std::nullopt;
    return negative ? -v : v;
}

bool validDate(int year, int month, int day) {
    // The ranges are checked first because chrono's month and day types hold only small numbers.
    // The ok() call then catches days such as 29 February 2023.
    if (!plausibleYear(year) || month < 1 || month > 12 || day < 1 || day > 31) return false;
    using namespace std::chrono;
    return (std::chrono::year{year} / month / day).ok();
}

std::string isoDate(int year, int month, int day) {
    if (!validDate(year, month, day)) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

std::string UninstallDate(std::string_view text) {
    const std::string_view s = base::ascii::Trim(text);
    std::optional<int> y, m, d;
    // The exact length keeps every substr in range; other lengths leave the parts unset and give
    // an empty string.
    if (s.size() == 8) {
        y = decimal(s.substr(0, 4));
        m = decimal(s.substr(4, 2));
        d = decimal(s.substr(6, 2));
    } else if (s.size() == 10 && s[4] == '-' && s[7] == '-') {
        y = decimal(s.substr(0, 4));
        m = decimal(s.substr(5, 2));
        d = decimal(s.substr(8, 2));
    }
    if (!y || !m || !d) return {};
    return isoDate(*y, *m, *d);
}

std::optional<Time> FiletimeToTime(uint64_t filetime) {
    // An earlier time would wrap around in the unsigned subtraction below.
    if (filetime < kUnixEpochFiletime) return std::nullopt;
    const int64_t unix = static_cast<int64_t>((filetime - kUnixEpochFiletime) / 10000000ULL);
    std::tm tm{};
    if (!localTime(unix, tm)) return std::nullopt;
    Time t;
    t.Unix = unix;
    t.Year = tm.tm_year + 1900;
    t.Month = tm.tm_mon + 1;
    t.Day = tm.tm_mday;
    t.Hour = tm.tm_hour;
    t.Minute = tm.tm_min;
    t.Second = tm.tm_sec;
    t.OffsetSeconds = localOffset(unix, tm);
    // The local year is tested, so the limits shift with the zone, unlike those of UnixToRFC3339.
    if (!plausibleYear(t.Year)) return std::nullopt;
    return t;
}

std::optional<Time> FiletimeToTime(std::span<const uint8_t> bytes) {
    // The low half is stored first. Fewer than eight bytes give no time, and extra bytes are
    // ignored.
    const auto low = le32(bytes, 0), high = le32(bytes, 4);
    if (!low || !high) return std::nullopt;
    return FiletimeToTime(uint64_t{*high} << 32 | *low);
}

std::string UnixToRFC3339(int64_t seconds) {
    // 1980-01-01 and 2101-01-01 UTC; checked first so the day count cannot overflow.
    if (seconds < 315532800 || seconds >= 4133980800) return {};
    return FormatRFC3339(std::chrono::system_clock::time_point{std::chrono::seconds{seconds}});
}

std::string VersionString(int64_t major, int64_t minor, int64_t build, int64_t revision) {
    std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
    // A revision of zero or less is left out: 1, 2, 3, 0 gives "1.2.3".
    if (revision >= 1) s += "." + std::to_string(revision);
    return s;
}

}  // namespace vadrelo::parse
