#pragma once

// Whole-word replacement of user and computer names.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/fold.hpp"

namespace vadrelo::privacy {

struct NameToken {
    FoldPattern pattern;
    std::string_view replacement;
};

// Replaces every whole-word occurrence of token in text. Returns false and leaves out
// untouched when there is none.
bool replaceToken(std::string_view text, const FoldPattern& token, std::string_view replacement, std::string& out);

// Whether any of tokens occurs as a whole word in text; lead is the union of their lead bytes.
bool anyToken(std::string_view text, const std::vector<NameToken>& tokens, const std::array<bool, 256>& lead);

}  // namespace vadrelo::privacy
