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

// Configured profile parents, each pattern ending in a backslash.
struct BaseSet {
    std::vector<FoldPattern> patterns;
    std::array<bool, 256> lead{};  // union of the patterns' lead bytes
    bool colonAnchored = true;     // all of them start with a drive letter and colon
    void add(FoldPattern p);
};

// Paths under a profile parent (the built-in ones after any drive letter, then the bases)
// lose the parent and the profile name.
bool scrubBases(std::string_view text, const BaseSet& bases, std::string& out);

// Every occurrence of one profile folder that ends at a path or word boundary.
bool scrubDir(std::string_view text, const FoldPattern& dir, std::string& out);

inline constexpr std::string_view kProfileToken = "%USERPROFILE%";

}  // namespace vadrelo::privacy
