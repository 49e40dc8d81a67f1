#include "parse/security.hpp"

#include <cmath>
#include <vector>

#include "base/ascii.hpp"
#include "parse/dates.hpp"
#include "parse/rfc3339.hpp"
#include "parse/text.hpp"

namespace vadrelo::parse {
namespace {

namespace ascii = base::ascii;

constexpr double kFirstOLEDay = 29221;  // 1980-01-01
constexpr double kLastOLEDay = 73415;   // 2100-12-31
constexpr double kUnixEpochOLEDay = 25569;
constexpr int64_t kSecondsPerDay = 86400;

}  // namespace

std::string WUTime(std::string_view text) {
    const std::string_view s = ascii::Trim(text);
    // YYYY-MM-DD hh:mm:ss is RFC 3339 in UTC but for its blank and the missing zone.
    if (s.size() != 19 || s[10] != ' ') return {};
    std::string rfc(s);
    rfc[10] = 'T';
    rfc += 'Z';
    // Parsed, it is already in the form written out.
    const auto t = ParseRFC3339(rfc);
    return t && validDate(t->Year, t->Month, t->Day) ? rfc : std::string();
}

std::string OLEDateToRFC3339(double days) {
    if (!(days >= kFirstOLEDay && days <= kLastOLEDay)) return {};
    const double seconds = std::trunc((days - kUnixEpochOLEDay) * kSecondsPerDay);
    return UnixToRFC3339(static_cast<int64_t>(seconds));
}

}  // namespace vadrelo::parse
