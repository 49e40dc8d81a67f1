// WalkStrings: the generic text walker shared by the sanitiser and the personal-data scrubber.
#pragma once

#include <string>
#include <type_traits>

#include "model/field.hpp"

namespace vadrelo::model {

namespace detail {

template <class T, class Fn>
void walkValue(T& value, const Field& field, Fn& fn) {
    if constexpr (std::is_same_v<T, std::string>) {
        value = fn(field, static_cast<const std::string&>(value));
    } else if constexpr (IsOptional<T>::value) {
        if (value) walkValue(*value, field, fn);
    } else if constexpr (IsList<T>::value) {
        // Every element sees the declaration of the field that holds the list.
        for (auto& element : value) walkValue(element, field, fn);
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
