// WalkStrings: the generic text walker shared by the sanitiser and the personal-data scrubber.
#pragma once

#include <string>
#include <type_traits>

#include "model/field.hpp"

namespace vadrelo::model {

namespace detail {

// Asks for the first bytes of the texts directly inside value (not those of nested lists),
// so that their cache misses overlap with the work on the element before.
template <class T>
void prefetchTexts(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        __builtin_prefetch(value.data());
    } else if constexpr (IsOptional<T>::value) {
        if (value) prefetchTexts(*value);
    } else if constexpr (Record<T>) {
        forEachField(value, [](const auto& member, const Field&) {
            using M = std::remove_cvref_t<decltype(member)>;
            if constexpr (std::is_same_v<M, std::string>) __builtin_prefetch(member.data());
        });
    }
}

template <class T, class Fn>
void walkValue(T& value, const Field& field, Fn& fn) {
    if constexpr (std::is_same_v<T, std::string>) {
        value = fn(field, static_cast<const std::string&>(value));
    } else if constexpr (IsOptional<T>::value) {
        if (value) walkValue(*value, field, fn);
    } else if constexpr (IsList<T>::value) {
        // Every element sees the declaration of the field that holds the list.
        for (std::size_t k = 0; k < value.size(); ++k) {
            if (k + 1 < value.size()) prefetchTexts(value[k + 1]);
            walkValue(value[k], field, fn);
        }
    } else if constexpr (Record<T>) {
        forEachField(value, [&fn](auto& member, const Field& f) { walkValue(member, f, fn); });
    }
    // Numbers and booleans hold no text.
}

}  // namespace detail

// Visits every text reachable from value, in declaration order, and replaces it by
// fn(field, text), where field is the declaration of the field holding the text (an empty
// declaration for the top value itself). Absent optional values are skipped.
template <class T, class Fn>
void WalkStrings(T& value, Fn&& fn) {
    static_assert(!std::is_const_v<T>, "WalkStrings rewrites the texts it visits");
    detail::walkValue(value, Field{}, fn);
}

}  // namespace vadrelo::model
