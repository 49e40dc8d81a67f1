#include "i18n/i18n.hpp"

#include <optional>

#include "i18n/catalogue.hpp"

namespace vadrelo::i18n {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<std::string_view> lookup(std::span<const Entry> table, std::string_view key) {
    for (const Entry& e : table)
        if (e.key == key) return e.text;
    return std::nullopt;
}

}  // namespace

std::string Normalize(std::string_view lang) {
    const std::string l = lower(trim(lang));
    if (l == "sk" || l.starts_with("sk-") || l.starts_with("sk_")) return "sk";
    return "cs";
}

std::string Text(std::string_view lang, std::string_view key) {
    const auto table = Normalize(lang) == "sk" ? slovakTable() : czechTable();
    if (auto t = lookup(table, key)) return std::string(*t);
    if (auto t = lookup(czechTable(), key)) return std::string(*t);
    return std::string(key);
}

}  // namespace vadrelo::i18n
