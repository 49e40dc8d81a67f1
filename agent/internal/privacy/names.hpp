#pragma once

// Whole-word replacement of user and computer names.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/fold.hpp"

namespace vadrelo::privacy {

struct NameToken {
    FoldPattern pattern;
    std::string_view replacement;
};

// The names in replacement order.
struct NameSet {
    std::vector<NameToken> tokens;
    std::array<bool, 256> lead{};  // union of the tokens' lead bytes
    // Every token starts and ends with a word character and none can match inside a
    // replacement: then a name absent from the input cannot appear through the replacement
    // of another, and absent names need no pass of their own.
    bool independent = true;
    void add(NameToken t);
};

// Replaces every whole-word occurrence of token in text. Returns false and leaves out
// untouched when there is none.
bool replaceToken(std::string_view text, const FoldPattern& token, std::string_view replacement, std::string& out);

// Which tokens occur as a whole word in text: bit k for token k (tokens past 63 count as
// present).
std::uint64_t presentTokens(std::string_view text, const NameSet& names);

}  // namespace vadrelo::privacy
