// Texts of the security state: Windows Update's registry times, OLE automation dates of the
// update agent.
#pragma once

#include <string>
#include <string_view>

namespace vadrelo::parse {

// "2023-11-02 14:05:00" (UTC) as "2023-11-02T14:05:00Z"; empty for anything else and for
// years outside 1980..2100.
std::string WUTime(std::string_view text);

// Days since 1899-12-30 as RFC 3339 in UTC; empty outside 1980-01-01..2100-12-31.
std::string OLEDateToRFC3339(double days);

}  // namespace vadrelo::parse
