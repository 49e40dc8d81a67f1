#include "model/json.hpp"

#include <type_traits>
#include <utility>

#include "model/json_writer.hpp"

namespace vadrelo::model {
namespace {

template <class T>
bool isEmpty(const T& v) {
    if constexpr (std::is_same_v<T, std::string> || IsList<T>::value) {
        return v.empty();
    } else if constexpr (IsOptional<T>::value) {
        return !v.has_value();
    } else if constexpr (std::is_arithmetic_v<T>) {
        return v == T{};
    } else {
        static_assert(!sizeof(T), "no empty form for this type");
    }
}

template <class T>
bool omitted(const T& v, Omit omit) {
    switch (omit) {
    case Omit::Never: return false;
    case Omit::Empty:
        if constexpr (Record<T>)
            return false;  // records are omitted only when absent
        else
            return isEmpty(v);
    case Omit::Absent:
        if constexpr (IsOptional<T>::value) return !v.has_value();
        return false;
    }
    return false;
}

template <class T>
void write(JSONWriter& w, const T& v) {
    if constexpr (std::is_same_v<T, std::string>) {
        w.String(v);
    } else if constexpr (std::is_same_v<T, bool>) {
        w.Bool(v);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        w.Int(v);
    } else if constexpr (std::is_integral_v<T>) {
        w.Uint(v);
    } else if constexpr (IsOptional<T>::value) {
        if (v)
            write(w, *v);
        else
            w.Null();
    } else if constexpr (IsList<T>::value) {
        w.BeginArray();
        for (const auto& e : v) write(w, e);
        w.EndArray();
    } else {
        static_assert(Record<T>, "not a document type");
        w.BeginObject();
        // Only the key and the omission rule matter here, so the declaration is read
        // directly rather than through forEachField, whose full Field per member costs
        // code in every record's writer. fields() is declared non-const; this never writes.
        const_cast<T&>(v).fields([&w](auto& member, std::string_view key, Omit omit, auto...) {
            const auto& m = std::as_const(member);
            if (omitted(m, omit)) return;
            w.Key(key);
            write(w, m);
        });
        w.EndObject();
    }
}

}  // namespace

std::string ToJSON(const Diagnostics& doc, bool indent) {
    std::string out;
    JSONWriter w(out, indent);
    write(w, doc);
    return out;
}

}  // namespace vadrelo::model
