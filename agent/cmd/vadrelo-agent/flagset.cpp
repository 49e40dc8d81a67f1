#include "flagset.hpp"

#include <cstdio>

#include "ui/utf8.hpp"

namespace vadrelo::main {
namespace {

std::optional<bool> parseBool(std::string_view v) {
    if (v == "1" || v == "t" || v == "T" || v == "true" || v == "TRUE" || v == "True") return true;
    if (v == "0" || v == "f" || v == "F" || v == "false" || v == "FALSE" || v == "False") return false;
    return std::nullopt;
}

FlagError fail(std::string text) { return FlagError{false, std::move(text)}; }

// Characters that are shown escaped: controls, format and invisible characters, spaces other
// than the ASCII one, private use and non-characters.
bool printable(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD) return false;
    if (c == 0x061C || c == 0x06DD || c == 0x070F || c == 0x180E || c == 0x1680) return false;
    if ((c >= 0x0600 && c <= 0x0605) || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F)) return false;
    if ((c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB)) return false;
    if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) return false;
    if ((c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF)) return false;
    return true;
}

void appendHex(std::string& out, const char* format, unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    out += buf;
}

}  // namespace

void FlagSet::String(std::string name, std::string* target, std::string usage) {
    Flag f{name, std::move(usage), target, nullptr};
    flags_[std::move(name)] = std::move(f);
}

void FlagSet::Bool(std::string name, bool* target, std::string usage) {
    Flag f{name, std::move(usage), nullptr, target};
    flags_[std::move(name)] = std::move(f);
}

std::vector<const FlagSet::Flag*> FlagSet::Sorted() const {
    std::vector<const Flag*> out;
    for (const auto& [name, f] : flags_) out.push_back(&f);
    return out;
}

std::optional<FlagError> FlagSet::Parse(const std::vector<std::string>& args) {
    std::size_t i = 0;
    rest_.clear();
    while (i < args.size()) {
        const std::string& s = args[i];
        if (s.size() < 2 || s[0] != '-') break;  // first non-flag argument
        std::size_t minuses = 1;
        if (s[1] == '-') {
            minuses = 2;
            if (s.size() == 2) {  // "--" ends the flags
                ++i;
                break;
            }
        }
        std::string name = s.substr(minuses);
        if (name.empty() || name[0] == '-' || name[0] == '=') return fail("bad flag syntax: " + s);
        ++i;
        std::optional<std::string> value;
        if (const auto eq = name.find('=', 1); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        const auto it = flags_.find(name);
        if (it == flags_.end()) {
            if (name == "help" || name == "h") return FlagError{true, "flag: help requested"};
            return fail("flag provided but not defined: -" + name);
        }
        const Flag& f = it->second;
        if (f.boolean) {
            if (!value) {
                *f.boolean = true;
            } else if (auto b = parseBool(*value)) {
                *f.boolean = *b;
            } else {
                return fail("invalid boolean value " + Quote(*value) + " for -" + name + ": parse error");
            }
            continue;
        }
        if (!value && i < args.size()) value = args[i++];
        if (!value) return fail("flag needs an argument: -" + name);
        *f.text = *value;
    }
    rest_.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return std::nullopt;
}

std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = 0;
        const std::size_t n = ui::DecodeAt(s, i, c);
        if (n == 0) {  // a byte that is not UTF-8
            appendHex(out, "\\x%02x", static_cast<unsigned char>(s[i]));
            ++i;
            continue;
        }
        i += n;
        switch (c) {
        case U'"': out += "\\\""; continue;
        case U'\\': out += "\\\\"; continue;
        case U'\a': out += "\\a"; continue;
        case U'\b': out += "\\b"; continue;
        case U'\f': out += "\\f"; continue;
        case U'\n': out += "\\n"; continue;
        case U'\r': out += "\\r"; continue;
        case U'\t': out += "\\t"; continue;
        case U'\v': out += "\\v"; continue;
        default: break;
        }
        if (printable(c)) {
            out.append(s.substr(i - n, n));
        } else if (c < 0x20 || c == 0x7F) {
            appendHex(out, "\\x%02x", static_cast<unsigned>(c));
        } else if (c < 0x10000) {
            appendHex(out, "\\u%04x", static_cast<unsigned>(c));
        } else {
            appendHex(out, "\\U%08x", static_cast<unsigned>(c));
        }
    }
    return out + "\"";
}

}  // namespace vadrelo::main
