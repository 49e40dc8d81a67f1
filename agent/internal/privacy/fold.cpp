#include "privacy/fold.hpp"

#include "parse/unicode.hpp"
#include "parse/unicode_tables.hpp"
#include "parse/utf8.hpp"

namespace vadrelo::privacy {

namespace {

constexpr std::array<char32_t, 128> kAsciiLower = [] {
    std::array<char32_t, 128> t{};
    for (char32_t c = 0; c < 128; ++c) t[c] = (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return t;
}();

void markLead(std::array<bool, 256>& lead, char32_t c) {
    std::string enc;
    parse::AppendUTF8(enc, c);
    lead[static_cast<unsigned char>(enc[0])] = true;
}

// Every code point that folds equal to c.
void markFoldLeads(std::array<bool, 256>& lead, char32_t c) {
    if (c == parse::unicode::RuneError) {
        // Any stray byte decodes to the replacement character.
        for (std::size_t b = 0x80; b < 256; ++b) lead[b] = true;
        return;
    }
    const char32_t low = parse::unicode::ToLower(c);
    markLead(lead, c);
    if (parse::unicode::ToLower(low) == low) markLead(lead, low);
    for (std::size_t k = 0; k < parse::unicode::CaseRunCount; ++k) {
        const auto& run = parse::unicode::CaseRuns[k];
        for (char32_t x = run.lo; x <= run.hi; x += run.stride)
            if (char32_t(std::int32_t(x) + run.delta) == low) markLead(lead, x);
    }
}

void markPatternLeads(std::array<bool, 256>& lead, char32_t c, bool path) {
    if (path && c == '\\') {
        lead['\\'] = lead['/'] = true;
    } else {
        markFoldLeads(lead, c);
    }
}

}  // namespace

FoldPattern compilePattern(std::string_view text, bool path) {
    FoldPattern p;
    p.text = std::string(text);
    p.path = path;
    for (std::size_t i = 0; i < text.size();) {
        const parse::unicode::Rune r = parse::unicode::Decode(text, i);
        // One pattern backslash already takes a whole run of separators, so a run in the
        // pattern (the two of \\srv) must be one as well, or it could never match.
        if (path && r.value == '\\' && !p.runes.empty() && p.runes.back() == '\\') {
            i += r.width;
            continue;
        }
        p.runes.push_back(r.value);
        p.lowered.push_back(parse::unicode::ToLower(r.value));
        i += r.width;
    }
    if (p.runes.empty()) return p;
    markPatternLeads(p.lead, p.runes[0], path);
    if (path && p.runes[0] == ':') p.lead['$'] = true;
    // After a leading separator run the second rune has no fixed place.
    if (p.runes.size() > 1 && !(path && p.runes[0] == '\\')) {
        p.hasSecond = true;
        markPatternLeads(p.lead2, p.runes[1], path);
        if (path && p.runes[1] == ':') p.lead2['$'] = true;  // the drive of an administrative share
    }
    bool asciiFirst = true;
    for (std::size_t b = 0x80; b < 256; ++b) asciiFirst = asciiFirst && !p.lead[b];
    p.colonAnchored = asciiFirst && p.runes.size() > 1 && p.runes[1] == ':';
    if (path && p.colonAnchored && p.runes.size() > 3 && p.runes[2] == '\\' && p.runes[3] != '\\') {
        p.hasAfterDrive = true;
        markPatternLeads(p.leadAfterDrive, p.runes[3], path);
    }
    return p;
}

std::size_t matchFold(const FoldPattern& p, std::string_view text, std::size_t pos) {
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size(), m = p.runes.size();
    const char32_t* want = p.runes.data();
    const char32_t* low = p.lowered.data();
    for (std::size_t k = 0; k < m; ++k) {
        if (pos >= n) return NoMatch;
        const unsigned char b = t[pos];
        if (want[k] == '\\' && p.path) {
            if (!isSeparator(char(b))) return NoMatch;
            while (pos < n && isSeparator(char(t[pos]))) ++pos;
            continue;
        }
        // Folding equal means equal lower-case forms; for ASCII that is one table look-up.
        if (b < 0x80) {
            if (kAsciiLower[b] != low[k] && !(p.path && want[k] == ':' && adminShareDrive(text, pos))) return NoMatch;
            ++pos;
            continue;
        }
        const parse::unicode::Rune r = parse::unicode::Decode(text, pos);
        if (parse::unicode::ToLower(r.value) != low[k]) return NoMatch;
        pos += r.width;
    }
    return pos;
}

}  // namespace vadrelo::privacy
