#pragma once

// Whole-word replacement of user and computer names.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/fold.hpp"
#include "privacy/splice.hpp"

namespace vadrelo::privacy {

struct NameToken {
    FoldPattern pattern;
    std::string_view replacement;
};

// The names in replacement order.
struct NameSet {
    std::vector<NameToken> tokens;
    std::array<bool, 256> lead{};  // union of the tokens' lead bytes
    // The same set as at most four ASCII letters (either case) and two other bytes, for a
    // scan that tests many bytes at once; shortLead false when it does not fit, or when the
    // target has no vector instructions to run that scan in.
    bool shortLead = false;
    std::array<unsigned char, 4> leadLetters{};  // lower case; repeats fill unused slots
    std::array<unsigned char, 2> leadOthers{};
    // In the same form, the bytes that may follow an ASCII lead letter in a match; secondAll
    // when any byte may.
    bool secondAll = true;
    std::array<unsigned char, 4> secondLetters{};
    std::array<unsigned char, 2> secondOthers{};
    // Every token starts and ends with a word character and none can match inside a
    // replacement: then a name absent from the input cannot appear through the replacement
    // of another, and absent names need no pass of their own.
    bool independent = true;
    // Also no two tokens can have overlapping matches unless the earlier one in the order
    // holds the later one: then one left-to-right pass that tries the tokens in order at each
    // position gives what the passes one token after the other give.
    bool onePass = false;
    static constexpr std::size_t kOnePassMax = 32;  // tokens
    void add(NameToken t);
    void finish();  // after the last add
};

// Replaces every whole-word occurrence of token in text. Returns false and leaves out
// untouched when there is none.
bool replaceToken(std::string_view text, const FoldPattern& token, std::string_view replacement, std::string& out,
                  Edits* edits = nullptr);

enum class OnePass { Unchanged, Replaced, NeedsPasses };

// All tokens in one left-to-right pass, for a set whose onePass holds. NeedsPasses when the
// rule that skips a token longer than the text would have applied along the way (possible
// only for names whose matches are shorter in bytes than the names themselves).
OnePass replaceNames(std::string_view text, const NameSet& names, std::string& out, Edits* edits = nullptr);

// Which tokens occur as a whole word in text: bit k for token k (tokens past 63 count as
// present).
std::uint64_t presentTokens(std::string_view text, const NameSet& names);

}  // namespace vadrelo::privacy
