// Message catalogue: every user-facing text, in Czech ("cs") or Slovak ("sk").
#pragma once

#include <string>
#include <string_view>

#include "base/format.hpp"

namespace vadrelo::i18n {

using base::Arg;
using base::Format;

// "sk" for "sk", "sk-*" and "sk_*" (case and surrounding white space ignored); "cs" otherwise.
std::string Normalize(std::string_view lang);

// The text of key in the language, falling back to Czech and then to the key itself.
std::string Text(std::string_view lang, std::string_view key);

// The text unchanged; without arguments no formatting takes place, so '%' stays as it is.
inline std::string T(std::string_view lang, std::string_view key) { return Text(lang, key); }

// The text used as a format for the arguments ("%s", "%d", "%v").
template <class A, class... Rest>
std::string T(std::string_view lang, std::string_view key, const A& first, const Rest&... rest) {
    const Arg args[] = {Arg(first), Arg(rest)...};
    return Format(Text(lang, key), args);
}

}  // namespace vadrelo::i18n
