#pragma once

// Replacement of paths into user profiles.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/fold.hpp"
#include "privacy/splice.hpp"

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
// lose the parent and the profile name. Each pass records its replacements in edits when
// given.
//
// The same scan tells which profile folders of dirs can match in the result (bit k for
// dirs[k]): a folder of a drive-letter form, without "%", matches there only where it
// matched in text already, since the pass only brings in "%USERPROFILE%". Other folders
// (and those past the 64th) always count.
// Without dollars the caller tells that text holds no "$", so no administrative share
// ("C$\Users") is looked for.
bool scrubBases(std::string_view text, const BaseSet& bases, const std::vector<FoldPattern>& dirs, std::string& out,
                std::uint64_t& dirsToScan, Edits* edits = nullptr, bool dollars = true);

// Every occurrence of one profile folder that ends at a path or word boundary.
bool scrubDir(std::string_view text, const FoldPattern& dir, std::string& out, Edits* edits = nullptr,
              bool dollars = true);

inline constexpr std::string_view ProfileToken = "%USERPROFILE%";

}  // namespace vadrelo::privacy
