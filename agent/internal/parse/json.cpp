#include "parse/json.hpp"

#include <optional>

#include "parse/utf8.hpp"

namespace vadrelo::parse {
namespace {

using nlohmann::json;

constexpr char32_t kReplacement = 0xFFFD;

std::optional<char32_t> hex4(std::string_view s, std::size_t pos) {
    if (pos + 4 > s.size()) return std::nullopt;
    char32_t v = 0;
    for (std::size_t i = pos; i < pos + 4; ++i) {
        const char c = s[i];
        v <<= 4;
        if (c >= '0' && c <= '9') v |= static_cast<char32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') v |= static_cast<char32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') v |= static_cast<char32_t>(c - 'A' + 10);
        else return std::nullopt;
    }
    return v;
}

bool high(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool low(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Length of a "\uXXXX" escape at pos that needs no change (a pair counts as one), 0 when it
// is a lone surrogate, npos when pos does not start a well-formed \u escape.
std::size_t escapeKept(std::string_view s, std::size_t pos) {
    const auto u = hex4(s, pos + 2);
    if (!u) return std::string_view::npos;
    if (low(*u)) return 0;
    if (!high(*u)) return 6;
    if (pos + 7 < s.size() && s[pos + 6] == '\\' && s[pos + 7] == 'u') {
        if (const auto next = hex4(s, pos + 8); next && low(*next)) return 12;
    }
    return 0;
}

}  // namespace

std::string LenientJSONText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\\') {
            // Outside strings a backslash is not JSON anyway, so every one starts an escape.
            if (i + 1 < s.size() && s[i + 1] == 'u') {
                const std::size_t kept = escapeKept(s, i);
                if (kept == 0) {
                    out += "\\ufffd";
                    i += 6;
                    continue;
                }
                if (kept != std::string_view::npos) {
                    out.append(s.substr(i, kept));
                    i += kept;
                    continue;
                }
            }
            out += c;
            ++i;
            if (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) out += s[i++];
            continue;
        }
        const Rune r = DecodeRune(s, i);
        if (r.valid) {
            out.append(s.substr(i, r.len));
        } else {
            AppendUTF8(out, kReplacement);
        }
        i += r.len;
    }
    return out;
}

json ReadJSON(std::string_view text, int maxDepth) {
    bool tooDeep = false;
    // The library's parser keeps its own stack, so any nesting parses; values past the bound
    // are skipped as they come and the whole text is refused.
    auto bound = [&tooDeep, maxDepth](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= maxDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    json value = json::parse(LenientJSONText(text), bound, false);
    if (tooDeep) return json(json::value_t::discarded);
    return value;
}

}  // namespace vadrelo::parse
