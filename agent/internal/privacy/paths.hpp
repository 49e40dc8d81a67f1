#pragma once

// Replacement of paths into user profiles.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/fold.hpp"

namespace vadrelo::privacy {

// Trims, turns "/" into "\" and strips trailing backslashes, keeping "C:\" whole.
std::string normalizeDir(std::string_view dir);

// Paths under a profile parent (the built-in ones after any drive letter, then bases, each
// pattern ending in a backslash) lose the parent and profile name.
bool scrubBases(std::string_view text, const std::vector<FoldPattern>& bases, const std::array<bool, 256>& baseLead,
                std::string& out);

// Every occurrence of one profile folder that ends at a path or word boundary.
bool scrubDir(std::string_view text, const FoldPattern& dir, std::string& out);

inline constexpr std::string_view kProfileToken = "%USERPROFILE%";

}  // namespace vadrelo::privacy
