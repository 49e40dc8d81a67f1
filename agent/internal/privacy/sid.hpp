#pragma once

#include <string>
#include <string_view>

#include "privacy/splice.hpp"

namespace vadrelo::privacy {

inline constexpr std::string_view SidPrefix = "S-1-5-21-";
inline constexpr std::string_view SidToken = "S-1-5-21-*";

// Replaces the machine part of every account SID, the leftmost-longest match of
// S-1-5-21-N-N-N(-N)? (case-sensitive); later number groups stay behind the star.
bool scrubSids(std::string_view text, std::string& out, Edits* edits = nullptr);

}  // namespace vadrelo::privacy
