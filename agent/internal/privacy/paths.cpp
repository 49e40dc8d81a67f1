#include "privacy/paths.hpp"

#include <algorithm>
#include <cstring>

#include "base/ascii.hpp"
#include "parse/unicode.hpp"
#include "privacy/splice.hpp"
#include "privacy/words.hpp"

namespace vadrelo::privacy {

namespace {

const std::vector<FoldPattern>& profileRoots() {
    static const std::vector<FoldPattern> roots = [] {
        std::vector<FoldPattern> v;
        for (std::string_view r : ProfileRoots) v.push_back(compilePattern(std::string(r) + "\\", true));
        return v;
    }();
    return roots;
}

// All built-in roots go on after the colon with separators and then "u" or "d" (either
// case, or a sign that lower-cases to neither, so only plain letters can rule them out).
bool mayBeRoot(std::string_view text, std::size_t pos) {
    if (pos >= text.size() || !isSeparator(text[pos])) return false;
    while (pos < text.size() && isSeparator(text[pos])) ++pos;
    if (pos >= text.size()) return false;
    const auto c = static_cast<unsigned char>(text[pos]);
    return c >= 0x80 || (c | 0x20) == 'u' || (c | 0x20) == 'd';
}

std::size_t matchAny(const std::vector<FoldPattern>& patterns, std::string_view text, std::size_t pos) {
    for (const FoldPattern& p : patterns) {
        if (!mayMatchAt(p, text, pos) || !mayMatchDrivePath(p, text, pos)) continue;
        const std::size_t end = matchFold(p, text, pos);
        if (end != NoMatch) return end;
    }
    return NoMatch;
}

// Characters no file name can hold, and ";" that separates the paths of a list: a profile
// name ends at any of them.
constexpr std::array<bool, 256> byteSet(std::string_view chars) {
    std::array<bool, 256> t{};
    for (int b = 0; b < 0x20; ++b) t[std::size_t(b)] = true;
    t[0x7F] = true;
    for (char c : chars) t[static_cast<unsigned char>(c)] = true;
    return t;
}

constexpr std::array<bool, 256> kEndsProfileName = byteSet("\\/;\"<>|:*?");

bool endsProfileName(unsigned char c) { return kEndsProfileName[c]; }

bool asciiLetterAt(std::string_view text, std::size_t i) { return base::ascii::IsAlpha(text[i]); }

// End of the profile name that starts at `start`. A colon behind a lone letter is the drive
// of the next path in a list or in prose ("C:\Users\jan, D:\x"): the name ends before that
// letter and the spaces and commas in front of it, so the next path is scrubbed on its own.
std::size_t profileNameEnd(std::string_view text, std::size_t start) {
    for (std::size_t i = start; i < text.size(); ++i) {
        if (!endsProfileName(static_cast<unsigned char>(text[i]))) continue;
        if (text[i] != ':' || i < start + 2 || !asciiLetterAt(text, i - 1) || asciiLetterAt(text, i - 2)) return i;
        std::size_t end = i - 1;
        while (end > start && (text[end - 1] == ' ' || text[end - 1] == ',')) --end;
        return end;
    }
    const std::size_t quote = text.find('\'', start);
    return quote == std::string_view::npos ? text.size() : quote;
}

// A whole %NAME% stands for a folder that is expanded later. Only the whole form counts: a
// percent-encoded name ("%C5%A0%C3%A1rka") starts with "%" too.
bool placeholder(std::string_view name) {
    if (name.size() < 3 || name.front() != '%' || name.back() != '%') return false;
    for (char c : name.substr(1, name.size() - 2))
        if (!base::ascii::IsAlpha(c) && !base::ascii::IsDigit(c) && c != '_') return false;
    return true;
}

bool personalProfile(std::string_view name) {
    if (name.empty() || placeholder(name)) return false;
    return !isSpecialProfile(name);
}

constexpr std::array<bool, 256> kDirBoundary = byteSet(" \\/\"',;)]}<>|:*.!?");

// What may follow a profile folder in a path, a list or prose: white space, a control
// character, or punctuation that ends a path. Taking a longer folder for the profile
// (".old" behind it) only replaces a little too much; missing the end keeps the name.
bool dirBoundary(std::string_view text, std::size_t end) {
    if (end == text.size()) return true;
    const auto c = static_cast<unsigned char>(text[end]);
    if (c >= 0x80) {
        const char32_t r = parse::unicode::Decode(text, end).value;
        return (r >= 0x80 && r <= 0x9F) || parse::unicode::IsSpace(r);
    }
    return kDirBoundary[c];
}

// The first position at or after `from` that is followed by `c`, or npos.
std::size_t before(std::string_view text, std::size_t from, char c) {
    const std::size_t at = from + 1;
    if (at >= text.size()) return std::string_view::npos;
    const void* hit = std::memchr(text.data() + at, c, text.size() - at);
    return hit == nullptr ? std::string_view::npos : std::size_t(static_cast<const char*>(hit) - text.data()) - 1;
}

// Positions worth a full comparison, in increasing order. Patterns that start with a drive
// letter and colon can only match before a colon or before the "$" of an administrative
// share; the next of each is kept, so the text is searched for them once.
class Candidates {
public:
    Candidates(std::string_view text, bool colonAnchored, bool dollars)
        : text_(text),
          anchored_(colonAnchored),
          dollar_(colonAnchored && dollars ? before(text, 0, '$') : std::string_view::npos) {
        if (anchored_) colon_ = before(text, 0, ':');
    }

    // The first candidate at or after from, or npos.
    std::size_t next(std::size_t from) {
        if (!anchored_) return from < text_.size() ? from : std::string_view::npos;
        if (colon_ < from) colon_ = before(text_, from, ':');
        while (dollar_ < from || (dollar_ != std::string_view::npos && !adminShareDrive(text_, dollar_ + 1)))
            dollar_ = before(text_, std::max(from, dollar_ + 1), '$');
        return std::min(colon_, dollar_);
    }

private:
    std::string_view text_;
    bool anchored_;
    std::size_t colon_ = std::string_view::npos, dollar_;
};

}  // namespace

std::string normalizeDir(std::string_view dir) {
    std::string s(parse::unicode::Trim(dir));
    std::replace(s.begin(), s.end(), '/', '\\');
    while (s.size() > 3 && s.back() == '\\') s.pop_back();
    return s;
}

void BaseSet::add(FoldPattern p) {
    for (std::size_t b = 0; b < 256; ++b) lead[b] = lead[b] || p.lead[b];
    colonAnchored = colonAnchored && p.colonAnchored;
    patterns.push_back(std::move(p));
}

bool scrubBases(std::string_view text, const BaseSet& bases, const std::vector<FoldPattern>& dirs, std::string& out,
                std::uint64_t& dirsToScan, Edits* edits, bool dollars) {
    const std::vector<FoldPattern>& roots = profileRoots();
    std::uint64_t watched = 0;  // the folders decided by this scan
    for (std::size_t k = 0; k < dirs.size() && k < 64; ++k)
        if (dirs[k].colonAnchored && dirs[k].text.find('%') == std::string::npos) watched |= std::uint64_t(1) << k;
    std::uint64_t found = 0;
    Splice splice(text, out, edits);
    // Every built-in root follows a drive letter and starts with its colon, so with bases of
    // the same form only positions before a colon can match.
    Candidates candidates(text, bases.colonAnchored, dollars);
    for (std::size_t i = 0; (i = candidates.next(i)) != std::string_view::npos;) {
        const auto b = static_cast<unsigned char>(text[i]);
        const bool drive = driveAt(text, i);
        std::size_t end = NoMatch;
        if (drive && base::ascii::IsAlpha(text[i]) && (i == 0 || !base::ascii::IsAlpha(text[i - 1])) &&
            mayBeRoot(text, i + 2))
            end = matchAny(roots, text, i + 1);
        if (end == NoMatch && bases.lead[b]) end = matchAny(bases.patterns, text, i);
        if (end != NoMatch) {
            const std::size_t nameEnd = profileNameEnd(text, end);
            if (personalProfile(text.substr(end, nameEnd - end))) {
                splice.replace(i, nameEnd, ProfileToken);
                i = nameEnd;
                continue;
            }
        }
        // A folder that matches where a replacement starts is gone from the result.
        for (std::uint64_t open = watched & ~found; drive && open != 0; open &= open - 1) {
            const int k = __builtin_ctzll(open);
            const FoldPattern& d = dirs[std::size_t(k)];
            if (!mayMatchAt(d, text, i) || !mayMatchDrivePath(d, text, i)) continue;
            const std::size_t e = matchFold(d, text, i);
            if (e != NoMatch && dirBoundary(text, e)) found |= std::uint64_t(1) << k;
        }
        ++i;
    }
    dirsToScan = ~watched | found;
    return splice.finish();
}

bool scrubDir(std::string_view text, const FoldPattern& dir, std::string& out, Edits* edits, bool dollars) {
    Splice splice(text, out, edits);
    Candidates candidates(text, dir.colonAnchored, dollars);
    for (std::size_t i = 0; (i = candidates.next(i)) != std::string_view::npos;) {
        if (mayMatchAt(dir, text, i) && mayMatchDrivePath(dir, text, i)) {
            const std::size_t end = matchFold(dir, text, i);
            if (end != NoMatch && dirBoundary(text, end)) {
                splice.replace(i, end, ProfileToken);
                i = end;
                continue;
            }
        }
        ++i;
    }
    return splice.finish();
}

}  // namespace vadrelo::privacy
