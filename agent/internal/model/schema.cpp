/*
 * Builds the document's JSON Schema by recursion over C++ types. schemaOf picks a branch for the
 * type at compile time: optionals and lists pass their Field on to the element, while records
 * visit their members with forEachField and give each its own Field. JSONSchema sets the header
 * keys first and then copies in those of the root record; the ordered Json type keeps that order
 * in the dump.
 */
#include "model/schema.hpp"

#include <cstdint>
#include <limits>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "model/diagnostics.hpp"

namespace vadrelo::model {
namespace {

using Json = nlohmann::ordered_json;

// What the sanitiser's date-time check accepts, as a schema pattern.
constexpr std::string_view kDateTimePattern =
    R"(^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]+)?(Z|[+-][0-9]{2}:[0-9]{2})$)";

Json textSchema(const Field& f) {
    Json s = {{"type", "string"}};
    if (!f.values.empty()) {
        Json values = Json::array();
        for (std::string_view v : f.values) values.push_back(std::string(v));
        s["enum"] = values;
    }
    if (f.nonEmpty) s["minLength"] = 1;
    s["maxLength"] = f.Max();
    std::string_view pattern = f.pattern;
    // The date-time pattern replaces f.pattern, whereas a Date field keeps its own.
    if (f.format == Format::DateTime) {
        s["format"] = "date-time";
        pattern = kDateTimePattern;
    } else if (f.format == Format::Date) {
        s["format"] = "date";
    }
    if (!pattern.empty()) s["pattern"] = std::string(pattern);
    return s;
}

template <class T>
Json integerSchema(const Field& f) {
    // A fixed value wins over nonNegative: no range is written beside const.
    if (f.exactly) return {{"type", "integer"}, {"const", *f.exactly}};
    const T lo = f.nonNegative ? 0 : std::numeric_limits<T>::min();
    return {{"type", "integer"}, {"minimum", lo}, {"maximum", std::numeric_limits<T>::max()}};
}

template <class T>
Json schemaOf(const Field& f) {
    if constexpr (std::is_same_v<T, std::string>) {
        return textSchema(f);
    } else if constexpr (std::is_same_v<T, bool>) {
        return {{"type", "boolean"}};
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, int64_t>) {
        return integerSchema<T>(f);
    } else if constexpr (IsOptional<T>::value) {
        // Null is not admitted, so an empty optional validates only when its key is left out.
        return schemaOf<typename T::value_type>(f);
    } else if constexpr (IsList<T>::value) {
        Json s = {{"type", "array"}, {"items", schemaOf<typename T::value_type>(f)}};
        if (f.cap > 0) s["maxItems"] = f.cap;
        return s;
    } else {
        static_assert(Record<T>, "not a document type");
        Json props = Json::object();
        // Made an array explicitly, since a default Json is null and a record without mandatory
        // fields would dump that instead of [].
        Json required = Json::array();
        // Serves only to give forEachField members to visit; their types are used, not their
        // values.
        const T sample{};
        forEachField(sample, [&](const auto& member, const Field& field) {
            props[std::string(field.Key)] = schemaOf<std::remove_cvref_t<decltype(member)>>(field);
            if (field.omit == Omit::Never) required.push_back(std::string(field.Key));
        });
        return {{"type", "object"}, {"properties", props}, {"required", required}, {"additionalProperties", false}};
    }
}

}  // namespace

std::string JSONSchema() {
    Json doc = {
        {"$schema", "https://json-schema.org/draft/2020-12/schema"},
        {"$id", "diagnostics.schema.json"},
        {"title", "vadrelo-agent diagnostics document"},
    };
    const Json root = schemaOf<Diagnostics>(Field{});
    for (const auto& [key, value] : root.items()) doc[key] = value;
    return doc.dump(2) + "\n";
}

}  // namespace vadrelo::model
