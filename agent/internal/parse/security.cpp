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

constexpr double firstOLEDay = 29221;  // 1980-01-01
constexpr double lastOLEDay = 73415;   // 2100-12-31
constexpr double unixEpochOLEDay = 25569;
constexpr int64_t secondsPerDay = 86400;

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
        for (size_t i = 1; localhost && i < fields.size(); ++i) localhost = ascii::EqualFold(fields[i], "localhost");
        if (!localhost) ++count;
    }
    return count;
}

}  // namespace vadrelo::parse
