#include "model/json.hpp"

#include <type_traits>

#include <nlohmann/json.hpp>

namespace vadrelo::model {
namespace {

using Json = nlohmann::ordered_json;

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
    case Omit::Never:
        return false;
    case Omit::Empty:
        if constexpr (Record<T>) return false;  // records are omitted only when absent
        else return isEmpty(v);
    case Omit::Absent:
        if constexpr (IsOptional<T>::value) return !v.has_value();
        return false;
    }
    return false;
}

template <class T>
Json toValue(const T& v) {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_integral_v<T>) {
        return Json(v);
    } else if constexpr (IsOptional<T>::value) {
        return v ? toValue(*v) : Json();
    } else if constexpr (IsList<T>::value) {
        Json out = Json::array();
        for (const auto& e : v) out.push_back(toValue(e));
        return out;
    } else {
        static_assert(Record<T>, "not a document type");
        Json out = Json::object();
        forEachField(v, [&out](const auto& member, const Field& f) {
            if (!omitted(member, f.omit)) out.emplace(std::string(f.Key), toValue(member));
        });
        return out;
    }
}

}  // namespace

std::string ToJSON(const Diagnostics& doc, bool indent) {
    return toValue(doc).dump(indent ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vadrelo::model
