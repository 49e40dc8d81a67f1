#include "parse/security.hpp"

#include <cmath>
#include <vector>

#include "base/ascii.hpp"
#include "parse/dates.hpp"
#include "parse/text.hpp"

namespace vadrelo::parse {
namespace {

namespace ascii = base::ascii;

constexpr double firstOLEDay = 29221;  // 1980-01-01
constexpr double lastOLEDay = 73415;   // 2100-12-31
constexpr double unixEpochOLEDay = 25569;
constexpr int64_t secondsPerDay = 86400;

// Digits at s[at..at+n), or -1.
int digits(std::string_view s, size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (!ascii::IsDigit(s[i])) return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

int64_t daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

std::string WUTime(std::string_view text) {
    const std::string_view s = ascii::Trim(text);
    // YYYY-MM-DD hh:mm:ss
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':') return {};
    const int year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
    const int hour = digits(s, 11, 2), minute = digits(s, 14, 2), second = digits(s, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return {};
    if (!validDate(year, month, day) || hour > 23 || minute > 59 || second > 59) return {};
    return UnixToRFC3339(daysFromCivil(year, month, day) * secondsPerDay + hour * 3600 + minute * 60 + second);
}

std::string OLEDateToRFC3339(double days) {
    if (!(days >= firstOLEDay && days <= lastOLEDay)) return {};
    const double seconds = std::trunc((days - unixEpochOLEDay) * secondsPerDay);
    return UnixToRFC3339(static_cast<int64_t>(seconds));
}

int HostsCustomEntries(std::string_view bytes) {
    const std::string text = DecodeText(bytes);
    int count = 0;
    std::string_view rest = text;
    std::vector<std::string_view> fields;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        line = line.substr(0, line.find('#'));
        fields.clear();
        for (size_t i = 0; i < line.size();) {
            while (i < line.size() && ascii::IsSpace(line[i])) ++i;
            const size_t start = i;
            while (i < line.size() && !ascii::IsSpace(line[i])) ++i;
            if (i > start) fields.push_back(line.substr(start, i - start));
        }
        if (fields.size() < 2) continue;
        bool localhost = fields[0] == "127.0.0.1" || fields[0] == "::1";
        for (size_t i = 1; localhost && i < fields.size(); ++i) localhost = ascii::Lower(fields[i]) == "localhost";
        if (!localhost) ++count;
    }
    return count;
}

}  // namespace vadrelo::parse
