/*
 * Matches extended regular expressions by backtracking directly over the pattern text, with no
 * compiled form. nextAlternative and nextPiece cut the pattern up on demand, both for the validity
 * check and for matching. The matcher tries one choice after another, and a chain of frames tells
 * it what must still match once a group's inner text is used up. A step counter shared by the
 * whole match bounds the work.
 */
#include "parse/ere.hpp"

namespace vadrelo::parse::detail {
namespace {

// The cap also keeps the number parser from overflowing, as it stops at the first value above it.
constexpr int kMaxRepeat = 255;
// Counts the calls of sequence and repeatGroup over one whole match.
constexpr size_t kMaxSteps = 200000;
constexpr int kMaxDepth = 16;

// One piece of a pattern: an atom and how often it may repeat.
struct piece {
    std::string_view atom;  // a group's inner text, a bracket class, an escape or one character
    bool group = false;
    int min = 1, max = 1;   // max -1: no limit
    std::string_view rest;  // what follows it
};

// The piece at the start of p, or false when p does not start with a valid one.
bool nextPiece(std::string_view p, piece& out) {
    // From here on end is the index just after the atom, later after its quantifier. The text must
    // not be empty, since p[0] is read at once.
    size_t end = 1;
    out.group = p[0] == '(';
    if (out.group) {
        int depth = 1;
        for (; end < p.size() && depth > 0; ++end) {
            // An escaped parenthesis neither opens nor closes a group.
            if (p[end] == '\\')
                ++end;
            else if (p[end] == '(')
                ++depth;
            else if (p[end] == ')')
                --depth;
        }
        if (depth != 0) return false;
        // Here end is one past the closing parenthesis: for "(ab)c" it is 4, and the two
        // characters from index 1 are "ab".
        out.atom = p.substr(1, end - 2);
    } else if (p[0] == '[') {
        if (end < p.size() && p[end] == '^') ++end;
        // A "]" directly after "[" or "[^" is a member, so the search for the closing one starts
        // behind it.
        if (end < p.size() && p[end] == ']') ++end;
        while (end < p.size() && p[end] != ']') ++end;
        if (end >= p.size()) return false;
        // The atom keeps its brackets; inClass relies on them.
        out.atom = p.substr(0, ++end);
    } else if (p[0] == '\\') {
        if (p.size() < 2) return false;
        out.atom = p.substr(0, end = 2);
    } else {
        // Quantifiers and stray closers cannot start a piece. Anchors are refused as well.
        if (std::string_view("*+?{^$)|").find(p[0]) != std::string_view::npos) return false;
        out.atom = p.substr(0, 1);
    }
    out.min = out.max = 1;
    if (end < p.size()) {
        const char q = p[end];
        if (q == '*' || q == '+' || q == '?') {
            out.min = q == '+' ? 1 : 0;
            out.max = q == '?' ? 1 : -1;
            ++end;
        } else if (q == '{') {
            const auto number = [&](int& v) {
                // Called with end on the "{" or the ",", which this steps over. For "{2,5}" the
                // first call reads 2 and stops at the comma, the second reads 5 and stops at the
                // brace.
                const size_t start = ++end;
                for (v = 0; end < p.size() && p[end] >= '0' && p[end] <= '9' && v <= kMaxRepeat; ++end)
                    v = v * 10 + (p[end] - '0');
                return end > start && v <= kMaxRepeat;
            };
            if (!number(out.min)) return false;
            out.max = out.min;
            if (end < p.size() && p[end] == ',') {
                if (end + 1 < p.size() && p[end + 1] == '}') {
                    out.max = -1;
                    ++end;
                } else if (!number(out.max) || out.max < out.min) {
                    return false;
                }
            }
            if (end >= p.size() || p[end] != '}') return false;
            ++end;
        }
    }
    out.rest = p.substr(end);
    return true;
}

// The top-level alternatives of p, one by one.
bool nextAlternative(std::string_view& p, std::string_view& alt) {
    // A null view marks that the last alternative has been handed out. An empty but non-null one
    // still counts, which is how "(a|)" gets its empty second alternative.
    if (p.data() == nullptr) return false;
    int depth = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '\\')
            ++i;
        else if (p[i] == '[') {
            piece c;
            // Skips the class as a whole, so a "|" or parenthesis inside it does not count; the
            // loop adds the last step.
            if (nextPiece(p.substr(i), c)) i += c.atom.size() - 1;
        } else if (p[i] == '(')
            ++depth;
        else if (p[i] == ')')
            --depth;
        else if (p[i] == '|' && depth == 0) {
            alt = p.substr(0, i);
            p = p.substr(i + 1);
            return true;
        }
    }
    alt = p;
    p = std::string_view();
    return true;
}

bool valid(std::string_view p, int depth) {
    if (depth > kMaxDepth) return false;
    std::string_view alt;
    while (nextAlternative(p, alt)) {
        for (piece c; !alt.empty(); alt = c.rest) {
            if (!nextPiece(alt, c)) return false;
            if (c.group && !valid(c.atom, depth + 1)) return false;
            if (c.atom.size() >= 3 && c.atom[0] == '[') {
                // Refuses a range that ends below its start, as in "[z-a]". A "-" right before the
                // closing bracket is a plain member and passes.
                for (size_t i = 1; i + 2 < c.atom.size(); ++i)
                    if (c.atom[i + 1] == '-' && i + 2 < c.atom.size() - 1 && c.atom[i + 2] < c.atom[i]) return false;
            }
        }
    }
    return true;
}

bool inClass(std::string_view cls, char ch) {
    size_t i = 1;
    const bool negate = cls[i] == '^';
    if (negate) ++i;
    bool found = false;
    // The first flag lets a leading "]" through as a member. For "[A-Z0-9]" the index goes from 1
    // to 4 to 7, where the closing bracket ends the loop.
    for (bool first = true; i + 1 < cls.size() && (first || cls[i] != ']'); first = false) {
        const char lo = cls[i];
        char hi = lo;
        if (i + 2 < cls.size() - 1 && cls[i + 1] == '-') {
            hi = cls[i + 2];
            i += 3;
        } else {
            ++i;
        }
        // Compared as unsigned, so bytes above 0x7F sort after ASCII whether or not char is
        // signed.
        found = found || (static_cast<unsigned char>(ch) >= static_cast<unsigned char>(lo) &&
                          static_cast<unsigned char>(ch) <= static_cast<unsigned char>(hi));
    }
    return found != negate;
}

bool matchesChar(std::string_view atom, char ch) {
    if (atom[0] == '[') return inClass(atom, ch);
    // An escape stands for its second character literally; there are no classes such as digits.
    if (atom[0] == '\\') return ch == atom[1];
    return atom[0] == '.' || ch == atom[0];
}

// What comes after a piece has matched: the rest of a sequence, or another pass of a group.
struct frame {
    std::string_view rest;
    const frame* next = nullptr;
    const piece* group = nullptr;  // a repeated group: its piece, the passes so far, where this one began
    int count = 0;
    size_t start = 0;
};

// Each method tells whether the text from i on can match its part of the pattern and then
// everything in k. False sends the caller to its next choice. Frames live on the call stack of
// repeatGroup and are used during the calls below it, so they must not be kept.
class matcher {
public:
    explicit matcher(std::string_view t) : t_(t) {}

    bool alternatives(std::string_view p, size_t i, const frame* k) {
        std::string_view alt;
        while (nextAlternative(p, alt))
            if (sequence(alt, i, k)) return true;
        return false;
    }

private:
    bool then(size_t i, const frame* k) {
        // With nothing left to match, the text must be used up too; this is what makes a match
        // cover the whole text.
        if (k == nullptr) return i == t_.size();
        if (k->group == nullptr) return sequence(k->rest, i, k->next);
        // An empty pass adds nothing once the minimum is reached.
        if (i == k->start && k->count >= k->group->min) return false;
        // The count in the frame is that of the passes before this one, hence the addition.
        return repeatGroup(*k->group, k->count + 1, i, k->next);
    }

    bool repeatGroup(const piece& g, int count, size_t i, const frame* k) {
        // Once the limit is passed, further calls fail at once and the search unwinds to no match.
        if (++steps_ > kMaxSteps) return false;
        if (g.max < 0 || count < g.max) {
            // Another pass is tried before leaving the group, so repetition is greedy.
            const frame again{{}, k, &g, count, i};
            if (alternatives(g.atom, i, &again)) return true;
        }
        return count >= g.min && sequence(g.rest, i, k);
    }

    bool sequence(std::string_view p, size_t i, const frame* k) {
        if (++steps_ > kMaxSteps) return false;
        if (p.empty()) return then(i, k);
        piece c;
        if (!nextPiece(p, c)) return false;
        if (c.group) return repeatGroup(c, 0, i, k);
        size_t n = 0;
        while ((c.max < 0 || int(n) < c.max) && i + n < t_.size() && matchesChar(c.atom, t_[i + n])) ++n;
        // Tries the longest run first and gives back one character at a time. With n = 3 and a
        // minimum of 1 the body sees 3, 2, 1; with n below the minimum it does not run.
        for (size_t m = n + 1; m-- > size_t(c.min);)
            if (sequence(c.rest, i + m, k)) return true;
        return false;
    }

    std::string_view t_;
    size_t steps_ = 0;
};

}  // namespace

bool ValidERE(std::string_view pattern) { return valid(pattern, 0); }

bool MatchERE(std::string_view pattern, std::string_view text) {
    // A malformed piece matches nothing; the table's test checks every row with ValidERE.
    return matcher(text).alternatives(pattern, 0, nullptr);
}

}  // namespace vadrelo::parse::detail
