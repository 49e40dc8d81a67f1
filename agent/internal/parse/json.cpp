/*
 * Turns JSON text into a rapidjson document in two passes. The text is first rewritten so that its
 * encoding errors cannot fail the parse, then a reader sends its events through a depth-counting
 * handler into the document. The handler's refusal of a container ends the parse, and a failed
 * parse yields no document. The readers at the end accept a null value, so a lookup's result can
 * go straight into the next one.
 */
#include "parse/json.hpp"

#include <optional>

#include <rapidjson/reader.h>

#include "parse/utf8.hpp"

namespace vadrelo::parse {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Each digit shifts the earlier ones up by four bits, so "00e9" gives 0xE9. Fewer than four
// characters left, or one that is no hex digit, gives nullopt.
std::optional<char32_t> hex4(std::string_view s, std::size_t pos) {
    if (pos + 4 > s.size()) return std::nullopt;
    char32_t v = 0;
    for (std::size_t i = pos; i < pos + 4; ++i) {
        const char c = s[i];
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= static_cast<char32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v |= static_cast<char32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v |= static_cast<char32_t>(c - 'A' + 10);
        else
            return std::nullopt;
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
                    // Written as an escape, the replacement is as long as the six characters it
                    // stands for.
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

namespace {

// Hands the parser's events to the document, refusing containers past the depth bound.
struct boundedBuilder {
    JSONDocument& doc;
    int maxDepth;
    int depth = 0;
    bool tooDeep = false;

    // Counting comes before comparing: with a bound of 64 the 64th open container passes and the
    // 65th is refused. The false result stops the reader, and the document does not get that
    // container's start event.
    bool enter() {
        if (++depth > maxDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    }
    bool Null() { return doc.Null(); }
    bool Bool(bool b) { return doc.Bool(b); }
    bool Int(int i) { return doc.Int(i); }
    bool Uint(unsigned u) { return doc.Uint(u); }
    bool Int64(int64_t i) { return doc.Int64(i); }
    bool Uint64(uint64_t u) { return doc.Uint64(u); }
    bool Double(double d) { return doc.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return doc.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc.Key(s, n, copy); }
    bool StartObject() { return enter() && doc.StartObject(); }
    bool EndObject(rapidjson::SizeType n) {
        // Closing gives the level back, so siblings do not add up: [[],[]] reaches depth 2.
        --depth;
        return doc.EndObject(n);
    }
    bool StartArray() { return enter() && doc.StartArray(); }
    bool EndArray(rapidjson::SizeType n) {
        --depth;
        return doc.EndArray(n);
    }
};

}  // namespace

std::unique_ptr<JSONDocument> ReadJSON(std::string_view text, int maxDepth) {
    // The parser reads a NUL byte as the end of the text; in JSON it is never valid.
    if (text.find('\0') != std::string_view::npos) return nullptr;
    // The stream below reads this string in place up to its terminating NUL, so it must live until
    // the parse has ended.
    const std::string clean = LenientJSONText(text);
    auto doc = std::make_unique<JSONDocument>();
    bool ok = false;
    // Populate calls this with the document as handler and takes over the built value only if it
    // returns true. It returns the document, not the outcome, so ok carries that out.
    auto parse = [&](JSONDocument& handler) {
        boundedBuilder bounded{handler, maxDepth};
        rapidjson::StringStream in(clean.c_str());
        rapidjson::Reader reader;
        ok = !reader.Parse<rapidjson::kParseIterativeFlag>(in, bounded).IsError() && !bounded.tooDeep;
        return ok;
    };
    doc->Populate(parse);
    if (!ok) return nullptr;
    return doc;
}

const JSONValue* JSONMember(const JSONValue* v, std::string_view key) {
    if (v == nullptr || !v->IsObject()) return nullptr;
    const JSONValue* found = nullptr;
    // The walk goes on after a match, which is what makes the last of repeated keys win. The
    // pointer returned leads into the document and is valid only as long as that is.
    for (auto it = v->MemberBegin(); it != v->MemberEnd(); ++it) {
        if (std::string_view(it->name.GetString(), it->name.GetStringLength()) == key) found = &it->value;
    }
    return found;
}

std::optional<std::string_view> JSONString(const JSONValue* v) {
    if (v == nullptr || !v->IsString()) return std::nullopt;
    // The view borrows the value's own bytes and must not outlive the document.
    return std::string_view(v->GetString(), v->GetStringLength());
}

std::optional<int64_t> JSONInt64(const JSONValue* v) {
    if (v == nullptr) return std::nullopt;
    if (v->IsInt64()) return v->GetInt64();
    return std::nullopt;
}

}  // namespace vadrelo::parse
