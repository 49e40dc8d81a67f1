#include "parse/ere.hpp"

#include <bitset>
#include <functional>
#include <optional>
#include <vector>

namespace vadrelo::parse::detail {
namespace {

struct node;
using sequence = std::vector<node>;

struct node {
    enum kind_t { literal, any, set, group } kind = literal;
    char c = 0;
    std::bitset<256> members;
    std::vector<sequence> alternatives;
    int min = 1, max = 1;  // max -1: no limit
};

// Patterns are short; deeper nesting than this is no pattern of ours.
constexpr int kMaxDepth = 16;
constexpr int kMaxRepeat = 255;
constexpr size_t kMaxSteps = 200000;

class parser {
public:
    explicit parser(std::string_view p) : p_(p) {}

    std::optional<std::vector<sequence>> whole() {
        auto alts = alternatives(0);
        if (!alts || i_ != p_.size()) return std::nullopt;
        return alts;
    }

private:
    std::optional<std::vector<sequence>> alternatives(int depth) {
        if (depth > kMaxDepth) return std::nullopt;
        std::vector<sequence> out(1);
        while (i_ < p_.size() && p_[i_] != ')') {
            if (p_[i_] == '|') {
                ++i_;
                out.emplace_back();
                continue;
            }
            auto n = atom(depth);
            if (!n || !quantifier(*n)) return std::nullopt;
            out.back().push_back(std::move(*n));
        }
        return out;
    }

    std::optional<node> atom(int depth) {
        node n;
        const char c = p_[i_++];
        switch (c) {
            case '(': {
                auto alts = alternatives(depth + 1);
                if (!alts || i_ >= p_.size() || p_[i_] != ')') return std::nullopt;
                ++i_;
                n.kind = node::group;
                n.alternatives = std::move(*alts);
                return n;
            }
            case '[': return bracket();
            case '.': n.kind = node::any; return n;
            case '\\':
                if (i_ >= p_.size()) return std::nullopt;
                n.c = p_[i_++];
                return n;
            case '*': case '+': case '?': case '{': case '^': case '$': return std::nullopt;
            default: n.c = c; return n;
        }
    }

    std::optional<node> bracket() {
        node n;
        n.kind = node::set;
        bool negate = false;
        if (i_ < p_.size() && p_[i_] == '^') {
            negate = true;
            ++i_;
        }
        bool first = true;
        while (i_ < p_.size() && (first || p_[i_] != ']')) {
            first = false;
            const auto lo = static_cast<unsigned char>(p_[i_++]);
            unsigned char hi = lo;
            if (i_ + 1 < p_.size() && p_[i_] == '-' && p_[i_ + 1] != ']') {
                hi = static_cast<unsigned char>(p_[i_ + 1]);
                i_ += 2;
                if (hi < lo) return std::nullopt;
            }
            for (unsigned v = lo; v <= hi; ++v) n.members.set(v);
        }
        if (i_ >= p_.size()) return std::nullopt;
        ++i_;  // ']'
        if (negate) n.members.flip();
        return n;
    }

    std::optional<int> number() {
        int v = 0;
        const size_t start = i_;
        while (i_ < p_.size() && p_[i_] >= '0' && p_[i_] <= '9') {
            v = v * 10 + (p_[i_++] - '0');
            if (v > kMaxRepeat) return std::nullopt;
        }
        if (i_ == start) return std::nullopt;
        return v;
    }

    bool quantifier(node& n) {
        if (i_ >= p_.size()) return true;
        switch (p_[i_]) {
            case '*': ++i_; n.min = 0; n.max = -1; return true;
            case '+': ++i_; n.min = 1; n.max = -1; return true;
            case '?': ++i_; n.min = 0; n.max = 1; return true;
            case '{': {
                ++i_;
                auto lo = number();
                if (!lo) return false;
                int hi = *lo;
                if (i_ < p_.size() && p_[i_] == ',') {
                    ++i_;
                    if (i_ < p_.size() && p_[i_] == '}') {
                        hi = -1;
                    } else {
                        auto h = number();
                        if (!h || *h < *lo) return false;
                        hi = *h;
                    }
                }
                if (i_ >= p_.size() || p_[i_] != '}') return false;
                ++i_;
                n.min = *lo;
                n.max = hi;
                return true;
            }
            default: return true;
        }
    }

    std::string_view p_;
    size_t i_ = 0;
};

using cont = std::function<bool(size_t)>;

class matcher {
public:
    explicit matcher(std::string_view t) : t_(t) {}

    bool alternatives(const std::vector<sequence>& alts, size_t pos, const cont& next) const {
        for (const auto& s : alts)
            if (seq(s, 0, pos, next)) return true;
        return false;
    }

private:
    bool seq(const sequence& s, size_t k, size_t pos, const cont& next) const {
        if (k == s.size()) return next(pos);
        return repeat(s[k], 0, pos, [&](size_t p) { return seq(s, k + 1, p, next); });
    }

    // Greedy, with backtracking; an empty step does not count as a repetition.
    bool repeat(const node& n, int count, size_t pos, const cont& next) const {
        if (n.max < 0 || count < n.max) {
            if (one(n, pos, [&](size_t p) { return p != pos && repeat(n, count + 1, p, next); })) return true;
            // A group that can match empty satisfies the minimum at once.
            if (count < n.min && n.kind == node::group && one(n, pos, [&](size_t p) { return p == pos && next(p); }))
                return true;
        }
        return count >= n.min && next(pos);
    }

    bool one(const node& n, size_t pos, const cont& next) const {
        // Nested repetitions can take exponential time; a pattern that needs this many steps
        // is given up as no match.
        if (++steps_ > kMaxSteps) return false;
        switch (n.kind) {
            case node::literal: return pos < t_.size() && t_[pos] == n.c && next(pos + 1);
            case node::any: return pos < t_.size() && next(pos + 1);
            case node::set: return pos < t_.size() && n.members.test(static_cast<unsigned char>(t_[pos])) && next(pos + 1);
            case node::group: return alternatives(n.alternatives, pos, next);
        }
        return false;
    }

    std::string_view t_;
    mutable size_t steps_ = 0;
};

}  // namespace

bool ValidERE(std::string_view pattern) { return parser(pattern).whole().has_value(); }

bool MatchERE(std::string_view pattern, std::string_view text) {
    const auto alts = parser(pattern).whole();
    if (!alts) return false;
    return matcher(text).alternatives(*alts, 0, [&](size_t p) { return p == text.size(); });
}

}  // namespace vadrelo::parse::detail
