// Matchers for the document's fixed patterns and date forms (see value_sets.hpp for the
// pattern texts the published schema carries).
#pragma once

#include <string_view>

namespace vadrelo::model {

bool MatchesMachineID(std::string_view s);    // ^[0-9a-f]{64}$
bool MatchesOSVersion(std::string_view s);    // ^[0-9]+\.[0-9]+\.[0-9]+(\.[0-9]+)?$
bool MatchesISODate(std::string_view s);      // ^[0-9]{4}-[0-9]{2}-[0-9]{2}$
bool MatchesVolumeMount(std::string_view s);  // ^[A-Z]:$

// YYYY-MM-DD naming a real calendar day (so 2023-02-30 is rejected).
bool ValidISODate(std::string_view s);

// RFC 3339 date-time: date, "T", hh:mm:ss, an optional fraction, then "Z" or ±hh:mm.
bool ValidDateTime(std::string_view s);

}  // namespace vadrelo::model
