// Plausible calendar dates, Windows and Unix times, version numbers.
// Dates outside 1980..2100 are treated as garbage: firmware and registries hold many
// uninitialised or corrupt time stamps that must not reach the document.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vadrelo::parse {

// A decimal integer with an optional sign and nothing else around it; absent on overflow.
std::optional<int> decimal(std::string_view s);

// True for a real Gregorian date in the years 1980 to 2100.
bool validDate(int year, int month, int day);

// "YYYY-MM-DD", or empty when not validDate.
std::string isoDate(int year, int month, int day);

// Registry install dates: "YYYYMMDD" or "YYYY-MM-DD" (trimmed) as an ISO date, else empty.
std::string UninstallDate(std::string_view text);

// A point in time with its broken-down form in the local time zone.
struct Time {
    int64_t Unix = 0;  // seconds since 1970-01-01 UTC
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    int OffsetSeconds = 0;  // local zone offset east of UTC
};

// FILETIME (100 ns since 1601 UTC) in the local zone; absent before the Unix epoch or
// when the local year lies outside 1980..2100.
std::optional<Time> FiletimeToTime(uint64_t filetime);

// The same of a FILETIME kept as little-endian bytes (registry binary values): the first
// eight count; absent for shorter data.
std::optional<Time> FiletimeToTime(std::span<const uint8_t> bytes);

// RFC 3339 date-time in UTC ("2024-03-01T11:00:00Z"); empty for seconds <= 0 or a year
// outside 1980..2100.
std::string UnixToRFC3339(int64_t seconds);

// "major.minor.build", with ".revision" only when revision >= 1.
std::string VersionString(int64_t major, int64_t minor, int64_t build, int64_t revision);

}  // namespace vadrelo::parse
