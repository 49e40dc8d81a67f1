#include "privacy/scrub.hpp"

#include <algorithm>
#include <cstring>
#include <set>

#include "model/text.hpp"
#include "parse/compose.hpp"
#include "parse/unicode.hpp"
#include "privacy/paths.hpp"
#include "privacy/sid.hpp"
#include "privacy/words.hpp"

namespace vadrelo::privacy {

namespace {

constexpr std::string_view kUserToken = "%USERNAME%";
constexpr std::string_view kComputerToken = "%COMPUTERNAME%";

bool usableName(std::string_view name) {
    return parse::unicode::RuneCount(name) >= 3 && !isGenericWord(parse::unicode::Lower(name));
}

bool sameFold(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const parse::unicode::Rune x = parse::unicode::Decode(a, i), y = parse::unicode::Decode(b, j);
        if (!parse::unicode::FoldEq(x.value, y.value)) return false;
        i += x.width;
        j += y.width;
    }
    return i == a.size() && j == b.size();
}

void addUser(std::vector<std::string>& users, std::string_view name) {
    if (!usableName(name)) return;
    for (const std::string& u : users)
        if (sameFold(u, name)) return;
    users.emplace_back(name);
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && parse::unicode::IsSpace(parse::unicode::Decode(s, i).value))
            i += parse::unicode::Decode(s, i).width;
        const std::size_t start = i;
        while (i < s.size()) {
            const parse::unicode::Rune r = parse::unicode::Decode(s, i);
            if (parse::unicode::IsSpace(r.value)) break;
            i += r.width;
        }
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

void longestFirst(std::vector<std::string>& v) {
    std::stable_sort(v.begin(), v.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

bool hasSlash(std::string_view s) {
    return std::memchr(s.data(), '\\', s.size()) != nullptr || std::memchr(s.data(), '/', s.size()) != nullptr;
}

// A configured name or folder in the form the texts are compared in: cleaned as the
// document's texts are before scrubbing, and composed.
std::string comparable(std::string_view raw) {
    std::string s = model::cleanText(raw);
    return parse::unicode::MayCompose(s) ? parse::unicode::Compose(s) : s;
}

void makeComparable(std::vector<std::string>& list) {
    for (std::string& s : list) s = comparable(s);
}

// The breaks of a decoded text (offsets, increasing) in its composed form. Controls block
// composing, so the pieces between them compose on their own; when they do not (a control
// between a letter and its accent, which the decoded text joins), none is kept.
std::vector<std::uint32_t> composedBreaks(std::string_view decoded, const std::vector<std::uint32_t>& breaks,
                                          std::string_view composed) {
    std::vector<std::uint32_t> out;
    std::string pieces;
    std::size_t start = 0;
    for (std::size_t k = 0; k <= breaks.size(); ++k) {
        const std::size_t end = k < breaks.size() ? breaks[k] : decoded.size();
        pieces += parse::unicode::Compose(decoded.substr(start, end - start));
        if (k < breaks.size()) out.push_back(std::uint32_t(pieces.size()));
        start = end;
    }
    if (pieces != composed) out.clear();
    return out;
}

}  // namespace

Scrubber New(Config config) {
    makeComparable(config.ProfileDirs);
    makeComparable(config.ProfileBases);
    makeComparable(config.UserNames);
    config.ComputerName = comparable(config.ComputerName);
    Scrubber s;
    std::set<std::string> seen;
    for (const std::string& raw : config.ProfileDirs) {
        std::string dir = normalizeDir(raw);
        if (dir.size() > 3 && std::count(dir.begin(), dir.end(), '\\') >= 2 &&
            seen.insert(parse::unicode::Lower(dir)).second)
            s.dirs_.push_back(std::move(dir));
    }
    for (const std::string& raw : config.ProfileBases) {
        std::string base = normalizeDir(raw);
        if (base.size() > 3 && seen.insert(parse::unicode::Lower(base)).second) s.bases_.push_back(std::move(base));
    }
    longestFirst(s.dirs_);
    longestFirst(s.bases_);

    for (const std::string& raw : config.UserNames) {
        const std::string_view name = parse::unicode::Trim(raw);
        addUser(s.users_, name);
        const std::vector<std::string_view> parts = words(name);
        if (parts.size() < 2) continue;
        for (std::string_view w : parts)
            if (parse::unicode::RuneCount(w) >= 4) addUser(s.users_, w);
    }
    // The short (8.3) name of a profile folder is as personal as its long name, which comes
    // among the user names, and it turns up on its own too.
    for (const std::string& dir : s.dirs_) {
        const std::string_view last = std::string_view(dir).substr(dir.rfind('\\') + 1);
        if (last.find('~') != std::string_view::npos) addUser(s.users_, parse::unicode::Trim(last));
    }
    longestFirst(s.users_);

    const std::string_view computer = parse::unicode::Trim(config.ComputerName);
    if (usableName(computer)) s.computer_ = std::string(computer);

    for (const std::string& d : s.dirs_) s.dirPatterns_.push_back(compilePattern(d, true));
    for (const std::string& b : s.bases_) s.basePatterns_.add(compilePattern(b + "\\", true));
    // Names longest first; the computer name goes before user names of its length or shorter.
    bool computerPlaced = s.computer_.empty();
    for (const std::string& u : s.users_) {
        if (!computerPlaced && s.computer_.size() >= u.size()) {
            s.names_.add({compilePattern(s.computer_, false), kComputerToken});
            computerPlaced = true;
        }
        s.names_.add({compilePattern(u, false), kUserToken});
    }
    if (!computerPlaced) s.names_.add({compilePattern(s.computer_, false), kComputerToken});
    s.names_.finish();
    return s;
}

bool Scrubber::scrubInto(std::string_view in, bool names, std::string& out, std::string& tmp) const {
    TextScan scan;
    scan.mayCompose = parse::unicode::MayCompose(in);
    return scrubText(in, names, scan, out, tmp);
}

bool Scrubber::scrubText(std::string_view in, bool names, const TextScan& scan, std::string& out,
                         std::string& tmp) const {
    if (in.empty()) return false;
    if (scan.percent && mayHoldPercent(in)) return scrubEncoded(in, names, scan, out, tmp);
    return scrubLiteral(in, names, scan, out, tmp);
}

bool Scrubber::scrubLiteral(std::string_view in, bool names, const TextScan& scan, std::string& out,
                            std::string& tmp) const {
    // Names and folders are compared composed; a text that composes differently is scrubbed
    // in that form, and kept as it was when nothing in it is personal.
    if (scan.mayCompose) {
        const std::string composed = parse::unicode::Compose(in);
        if (composed != in) return scrubComposed(composed, names, out, tmp, nullptr, true, scan.dollar);
    }
    return scrubComposed(in, names, out, tmp, nullptr, true, scan.dollar);
}

// A name or a folder in a file URL or a query string is written as %XX bytes of UTF-8
// ("Lid%C3%A9", "C%3A%5CUsers"). The decoded text, what a reader of the text sees, is
// scrubbed, and what it replaced goes from the text as written; the rest keeps its spelling.
// The written form is not scrubbed on its own: its "%" would end words that the decoded
// text joins, and a part replaced there could leave the rest of a name readable.
//
// A control dropped from the decoded text ("%11") is a break a reader sees: a name it
// separates from the next letters is a word of its own there. So the names are searched once
// more with the breaks marked, after all else; a name joined across a control, or split by
// an invisible character, is still found by the first search.
bool Scrubber::scrubEncoded(std::string_view in, bool names, const TextScan& scan, std::string& out,
                            std::string& tmp) const {
    Decoded d;
    if (!percentDecode(in, d)) return scrubLiteral(in, names, scan, out, tmp);
    std::vector<std::uint32_t> breaks;
    if (names)
        for (const Decoded::Break& b : d.breaks) breaks.push_back(b.at);
    std::string composed;
    std::string_view text = d.text;
    if (parse::unicode::MayCompose(d.text)) {
        composed = parse::unicode::Compose(d.text);
        // Composing moves bytes, so the spelling cannot be followed: the scrubbed text stays
        // decoded, as a decomposed text stays composed.
        if (composed != d.text) {
            if (breaks.empty()) return scrubComposed(composed, names, out, tmp, nullptr);
            text = composed;
            breaks = composedBreaks(d.text, breaks, composed);
        }
    }
    const bool spelled = text.data() == d.text.data();
    Origins origins(text.size());
    std::string work;
    bool changed = scrubComposed(text, names, work, tmp, &origins);
    if (!breaks.empty()) {
        Origins marked = origins;
        std::string markedText, again;
        if (marked.markBreaks(changed ? std::string_view(work) : text, breaks, markedText) &&
            scrubComposed(markedText, names, again, tmp, &marked, false)) {
            origins = std::move(marked);
            work.swap(again);
            if (!spelled) work = origins.unmarked(work);
            changed = true;
        }
    }
    if (!changed) return false;
    if (spelled)
        out = origins.encoded(work, in, d);
    else
        out.swap(work);
    return true;
}

bool Scrubber::scrubComposed(std::string_view in, bool names, std::string& out, std::string& tmp, Origins* origins,
                             bool pathsAndSids, bool dollars) const {
    std::string_view cur = in;
    bool changed = false;
    Edits edits;
    Edits* log = origins != nullptr ? &edits : nullptr;
    // Each pass reads cur and writes tmp; a pass that replaced something makes its output the
    // current text.
    auto take = [&](bool replaced) {
        if (replaced && origins != nullptr) origins->apply(edits);
        edits.clear();
        if (!replaced) return;
        out.swap(tmp);
        cur = out;
        changed = true;
    };
    if (pathsAndSids && hasSlash(cur)) {
        // Looked for once: the path passes only bring in "%USERPROFILE%".
        dollars = dollars && std::memchr(cur.data(), '$', cur.size()) != nullptr;
        std::uint64_t dirsToScan = 0;
        take(scrubBases(cur, basePatterns_, dirPatterns_, tmp, dirsToScan, log, dollars));
        for (std::size_t k = 0; k < dirPatterns_.size(); ++k)
            if (k >= 64 || (dirsToScan >> k & 1) != 0) take(scrubDir(cur, dirPatterns_[k], tmp, log, dollars));
    }
    if (pathsAndSids) take(scrubSids(cur, tmp, log));  // finds the prefix first; no prefix, no work
    if (names && !names_.tokens.empty()) {
        OnePass one = OnePass::NeedsPasses;
        if (names_.onePass) {
            one = replaceNames(cur, names_, tmp, log);
            take(one == OnePass::Replaced);
        }
        if (one == OnePass::NeedsPasses) {
            // One scan finds which names occur; only those are then replaced, one after the
            // other, each in the result of the one before.
            const std::uint64_t present = presentTokens(cur, names_);
            for (std::size_t k = 0; present != 0 && k < names_.tokens.size(); ++k) {
                if (names_.independent && k < 64 && (present >> k & 1) == 0) continue;
                take(replaceToken(cur, names_.tokens[k].pattern, names_.tokens[k].replacement, tmp, log));
            }
        }
    }
    return changed;
}

bool Scrubber::scrub(std::string& s, bool names) const {
    std::string out, tmp;
    if (!scrubInto(s, names, out, tmp)) return false;
    s.swap(out);
    return true;
}

std::string Scrubber::Text(std::string s) const {
    scrub(s, true);
    return s;
}

std::string Scrubber::PathsOnly(std::string s) const {
    scrub(s, false);
    return s;
}

}  // namespace vadrelo::privacy
