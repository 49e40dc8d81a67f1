#pragma once

// Case-insensitive matching of a fixed pattern at a position, code point by code point.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vadrelo::privacy {

inline constexpr std::size_t kNoMatch = std::string_view::npos;

struct FoldPattern {
    std::string text;
    std::vector<char32_t> runes;
    std::vector<char32_t> lowered;  // lower-case form of each rune
    // Bytes that can start a text code point equal to the first rune under folding: a
    // cheap test before the full comparison.
    std::array<bool, 256> lead{};
    bool path = false;  // a backslash matches a run of backslashes and forward slashes
};

FoldPattern compilePattern(std::string_view text, bool path);

// End of the match of p at text[pos], or kNoMatch.
std::size_t matchFold(const FoldPattern& p, std::string_view text, std::size_t pos);

inline bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace vadrelo::privacy
