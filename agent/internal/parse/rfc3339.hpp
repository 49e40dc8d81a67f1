// RFC 3339 date-times: the one parser and the one formatter.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vadrelo::parse {

// A date-time as written, before its offset is applied.
struct DateTime {
    int Year = 0, Month = 0, Day = 0;
    int Hour = 0, Minute = 0, Second = 0;
    int64_t Nanoseconds = 0;  // of the fraction; digits past the ninth are ignored
    int OffsetMinutes = 0;    // east of UTC
};

// Accepts exactly YYYY-MM-DD "T" hh:mm:ss ["." 1*DIGIT] ("Z" / ("+" / "-") hh:mm): a real
// calendar date, hours 00-23, minutes and seconds 00-59, offsets up to 23:59, "T" and "Z" in
// upper case, nothing before or after.
std::optional<DateTime> ParseRFC3339(std::string_view text);

// The instant; absent when the clock cannot represent it.
std::optional<std::chrono::system_clock::time_point> ToTimePoint(const DateTime& t);

// The instant in UTC with whole seconds (the fraction cut off) and "Z": 2024-05-01T08:30:00Z.
std::string FormatRFC3339(std::chrono::system_clock::time_point t);

}  // namespace vadrelo::parse
