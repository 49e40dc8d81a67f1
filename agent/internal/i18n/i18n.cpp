/*
 * Finds a message by linear search in the table of the normalised language, then in the Czech one,
 * and otherwise returns the key.
 */
#include "i18n/i18n.hpp"

#include <optional>

#include "base/ascii.hpp"
#include "i18n/catalogue.hpp"

namespace vadrelo::i18n {
namespace {

std::optional<std::string_view> lookup(std::span<const Entry> table, std::string_view key) {
    for (const Entry& e : table)
        if (e.key == key) return e.text;
    return std::nullopt;
}

}  // namespace

std::string Normalize(std::string_view lang) {
    const std::string l = base::ascii::Lower(base::ascii::Trim(lang));
    // The separator is required, so "skx" and "sk." give "cs".
    if (l == "sk" || l.starts_with("sk-") || l.starts_with("sk_")) return "sk";
    return "cs";
}

std::string Text(std::string_view lang, std::string_view key) {
    const auto table = Normalize(lang) == "sk" ? slovakTable() : czechTable();
    // An entry with an empty text counts as found and stops the fallback.
    if (auto t = lookup(table, key)) return std::string(*t);
    if (auto t = lookup(czechTable(), key)) return std::string(*t);
    return std::string(key);
}

}  // namespace vadrelo::i18n
