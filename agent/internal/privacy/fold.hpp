#pragma once

// Case-insensitive matching of a fixed pattern at a position, code point by code point.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vadrelo::privacy {

inline constexpr std::size_t NoMatch = std::string_view::npos;

struct FoldPattern {
    std::string text;
    std::vector<char32_t> runes;
    std::vector<char32_t> lowered;  // lower-case form of each rune
    // Bytes that can start a text code point equal to the first rune under folding: a
    // cheap test before the full comparison.
    std::array<bool, 256> lead{};
    // The same for the second rune; used when the first one matched a single byte.
    std::array<bool, 256> lead2{};
    bool hasSecond = false;
    // Starts with an ASCII drive letter and a colon: matches sit right before a colon, or
    // before the "$" of an administrative share (see driveAt).
    bool colonAnchored = false;
    // For a path that goes on "X:\" and a character: the lead bytes of that character.
    std::array<bool, 256> leadAfterDrive{};
    bool hasAfterDrive = false;
    bool path = false;  // a backslash matches a run of backslashes and forward slashes
};

// A cheap test that may accept positions where the pattern does not match, never the reverse.
inline bool mayMatchAt(const FoldPattern& p, std::string_view text, std::size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (!p.lead[b]) return false;
    if (b >= 0x80 || !p.hasSecond) return true;
    return i + 1 < text.size() && p.lead2[static_cast<unsigned char>(text[i + 1])];
}

FoldPattern compilePattern(std::string_view text, bool path);

// End of the match of p at text[pos], or NoMatch.
std::size_t matchFold(const FoldPattern& p, std::string_view text, std::size_t pos);

inline bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The "$" of "\\COMPUTER\X$\", right after the drive letter at text[dollar - 1]. In a path
// pattern a drive's colon matches it: the share is that drive.
inline bool adminShareDrive(std::string_view text, std::size_t dollar) {
    if (dollar < 2 || dollar >= text.size() || text[dollar] != '$') return false;
    const char letter = char(text[dollar - 1] | 0x20);
    return letter >= 'a' && letter <= 'z' && isSeparator(text[dollar - 2]);
}

// A drive letter at text[i]: followed by a colon, or the drive of an administrative share.
inline bool driveAt(std::string_view text, std::size_t i) {
    return i + 1 < text.size() && (text[i + 1] == ':' || adminShareDrive(text, i + 1));
}

// With mayMatchAt: for a drive path pattern, also the character after the separators.
inline bool mayMatchDrivePath(const FoldPattern& p, std::string_view text, std::size_t i) {
    if (!p.hasAfterDrive) return true;
    std::size_t k = i + 2;
    if (k >= text.size() || !isSeparator(text[k])) return false;
    while (k < text.size() && isSeparator(text[k])) ++k;
    return k < text.size() && p.leadAfterDrive[static_cast<unsigned char>(text[k])];
}

}  // namespace vadrelo::privacy
