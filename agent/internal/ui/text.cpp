/*
 * Prepares texts for a console in code points rather than bytes: Clean filters, trims and
 * shortens, OneLine also folds white space, Simplify swaps typographic characters for ASCII and
 * Wrap breaks lines. Clean, OneLine and Wrap decode the whole text first, which loses invalid
 * bytes; Simplify walks the bytes and keeps them. Simplify can lengthen a text, "…" into "...", so
 * a width measured before it no longer holds.
 */
#include "ui/text.hpp"

#include <algorithm>
#include <optional>

#include "parse/invisible.hpp"
#include "parse/unicode.hpp"
#include "ui/utf8.hpp"

namespace vadrelo::ui {
namespace {

// Invisible characters go with the document's cleaning, so no bidi control in a report can
// turn a line around on screen.
bool removed(char32_t c) {
    // The first range includes line ends and tabs, so Clean must deal with those before it asks
    // here.
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0xFFFD || parse::unicode::IsInvisible(c);
}

std::u32string trim(std::u32string_view s) {
    auto b = std::find_if_not(s.begin(), s.end(), parse::unicode::IsSpace);
    auto e = std::find_if_not(s.rbegin(), s.rend(), parse::unicode::IsSpace).base();
    // For a text of white space only, b ends up behind e, and the test keeps such a range from
    // being used.
    return b < e ? std::u32string(b, e) : std::u32string();
}

std::vector<std::u32string> fields(std::u32string_view s) {
    std::vector<std::u32string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && parse::unicode::IsSpace(s[i])) ++i;
        std::size_t j = i;
        while (j < s.size() && !parse::unicode::IsSpace(s[j])) ++j;
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// No value means that the character stays as it is. The views refer to literals, so they remain
// valid after the return.
std::optional<std::u32string_view> simple(char32_t c) {
    switch (c) {
    case 0x201E:
    case 0x201C:
    case 0x201D:
    case 0x201F:
    case 0x00AB:
    case 0x00BB: return U"\"";
    case 0x201A:
    case 0x2018:
    case 0x2019: return U"'";
    case 0x2026: return U"...";
    case 0x2013:
    case 0x2014:
    case 0x2212:
    case 0x2011: return U"-";
    case 0x2022:
    case 0x00B7:
    case 0x25CF: return U"*";
    case 0x2192: return U"->";
    case 0x2190: return U"<-";
    case 0x2713:
    case 0x2714: return U"+";
    case 0x2717:
    case 0x2718: return U"x";
    case 0x20AC: return U"EUR";
    case 0x00A0:
    case 0x202F:
    case 0x2009:
    case 0x2002:
    case 0x2003: return U" ";
    default: return std::nullopt;
    }
}

}  // namespace

std::string Clean(std::string_view text, int max) {
    const std::u32string in = Decode(text);
    std::u32string mapped;
    mapped.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char32_t c = in[i];
        if (c == U'\r' && i + 1 < in.size() && in[i + 1] == U'\n') continue;  // "\r\n" is one line end
        if (c == U'\n') {
            mapped += c;
        } else if (c == U'\t' || c == U'\r') {
            mapped += U' ';
        } else if (c == 0x2028 || c == 0x2029) {
            mapped += U'\n';
        } else if (!removed(c)) {
            mapped += c;
        }
    }
    std::u32string out = trim(mapped);
    if (max >= 1 && out.size() > static_cast<std::size_t>(max)) {
        // One place is kept for the ellipsis. Trimming again avoids a space before it: "ab
        // cdefgh" with max 5 is cut to "ab  ", trimmed to "ab" and ends as "ab…".
        out = trim(std::u32string_view(out).substr(0, static_cast<std::size_t>(max) - 1));
        out += U'\u2026';
    }
    return Encode(out);
}

std::string OneLine(std::string_view text, int max) {
    // No limit yet: shortening here would count white space that the joining below removes.
    const std::u32string cleaned = Decode(Clean(text, 0));
    std::u32string joined;
    for (const auto& w : fields(cleaned)) {
        if (!joined.empty()) joined += U' ';
        joined += w;
    }
    return Clean(Encode(joined), max);
}

std::string Simplify(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t n = DecodeAt(text, i, c);
        if (n == 0) {  // invalid bytes are not this function's business: keep them
            out += text[i++];
            continue;
        }
        if (auto r = simple(c)) {
            out += Encode(*r);
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

std::vector<std::string> Wrap(std::string_view text, int width) {
    const std::size_t w = static_cast<std::size_t>(std::max(width, 8));
    const std::u32string all = Decode(text);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        // Without a further line end find gives npos, which min turns into the end of the text.
        const std::size_t end = std::min(all.find(U'\n', start), all.size());
        const auto words = fields(std::u32string_view(all).substr(start, end - start));
        if (words.empty()) {
            lines.emplace_back();
        } else {
            std::u32string line;
            for (const auto& word : words) {
                // Words are never empty, so an empty line means the paragraph's first word. It
                // goes in without a length check, as does a word that starts a new line, so an
                // over-long one is not split.
                if (line.empty()) {
                    line = word;
                } else if (line.size() + 1 + word.size() <= w) {
                    line += U' ';
                    line += word;
                } else {
                    lines.push_back(Encode(line));
                    line = word;
                }
            }
            lines.push_back(Encode(line));
        }
        // A text that closes with a line end goes round once more with start at its end: "a\n"
        // gives "a" and an empty line.
        if (end == all.size()) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace vadrelo::ui
