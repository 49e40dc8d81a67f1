// A document whose texts, numbers and list lengths all come from the input: the sanitiser
// must leave a document whose JSON parses back, and a second pass must change nothing.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "check.hpp"
#include "input.hpp"
#include "model/diagnostics.hpp"
#include "model/json.hpp"
#include "model/patterns.hpp"
#include "model/sanitize.hpp"
#include "model/text.hpp"
#include "model/value_sets.hpp"

namespace {

namespace model = vadrelo::model;
using vadrelo::fuzz::Input;

// Walks the document by type, chosen at compile time, and takes the bytes in the order of the
// fields. At the end of the input the zeros leave optionals unset and lists empty, so a short
// input still gives a complete document.
template <class T>
void fill(T& value, Input& in) {
    if constexpr (std::is_same_v<T, std::string>) {
        // The bytes are kept as they are, so invalid UTF-8 and control characters get into the
        // document.
        value = std::string(in.piece());
    } else if constexpr (std::is_same_v<T, bool>) {
        // bool has to be handled before the integers, since std::is_integral_v is true for it as
        // well.
        value = in.byte() & 1;
    } else if constexpr (std::is_integral_v<T>) {
        // The first byte is the highest: for a 32-bit field, 0, 0, 1, 2 give 258. A set top bit
        // makes a signed field negative.
        value = static_cast<T>(in.number(sizeof(T)));
    } else if constexpr (model::IsOptional<T>::value) {
        if (in.byte() & 1) {
            value.emplace();
            fill(*value, in);
        }
    } else if constexpr (model::IsList<T>::value) {
        // A list gets 0 to 2 elements; a byte of 5 gives 2. This keeps nested lists from growing
        // out of hand.
        value.resize(in.byte() % 3);
        for (auto& element : value) fill(element, in);
    } else if constexpr (model::Record<T>) {
        model::forEachField(value, [&in](auto& member, const model::Field&) { fill(member, in); });
    }
}

// The declared pattern is matched by its text to the function that implements it. A new pattern in
// the model needs a line here, or the first non-empty value that carries it fails. The missing
// return at the end relies on fail not coming back.
bool matches(std::string_view pattern, std::string_view s) {
    if (pattern == model::MachineIDPattern) return model::MatchesMachineID(s);
    if (pattern == model::OSVersionPattern) return model::MatchesOSVersion(s);
    if (pattern == model::ISODatePattern) return model::MatchesISODate(s);
    if (pattern == model::VolumeMountPattern) return model::MatchesVolumeMount(s);
    vadrelo::fuzz::fail("unknown pattern", pattern);
}

std::string where(const model::Field& field, std::string_view value) {
    return std::string(field.Key) + " = \"" + std::string(value) + "\"";
}

// What the declarations promise of a sanitised document.
template <class T>
void expectDeclared(const T& value, const model::Field& field) {
    using vadrelo::fuzz::fail;
    if constexpr (std::is_same_v<T, std::string>) {
        if (!model::cleanAndWithin(value, field.Max())) fail("text not clean or too long", where(field, value));
        if (field.nonEmpty && value.empty()) fail("empty text in a non-empty field", field.Key);
        // Empty text is settled here: the rules below apply to text that is present, so the check
        // for non-empty fields has to come first.
        if (value.empty()) return;
        if (!field.values.empty() && !model::InEnum(value, field.values))
            fail("text outside its value set", where(field, value));
        if (!field.pattern.empty() && !matches(field.pattern, value))
            fail("text not matching its pattern", where(field, value));
        if (field.format == model::Format::DateTime && !model::ValidDateTime(value))
            fail("invalid date-time", where(field, value));
        if (field.format == model::Format::Date && !model::ValidISODate(value))
            fail("invalid date", where(field, value));
    } else if constexpr (std::is_same_v<T, bool>) {
    } else if constexpr (std::is_integral_v<T>) {
        if (field.nonNegative && value < 0) fail("negative number in a non-negative field", field.Key);
        if (field.exactly && value != *field.exactly) fail("number differs from its fixed value", field.Key);
    } else if constexpr (model::IsOptional<T>::value) {
        // Optionals and lists hand their own field on, so its rules for text and numbers hold for
        // each value inside; an unset optional has nothing to check.
        if (value) expectDeclared(*value, field);
    } else if constexpr (model::IsList<T>::value) {
        // A cap of 0 or less means that no limit is declared.
        if (field.cap > 0 && value.size() > static_cast<size_t>(field.cap)) fail("list over its cap", field.Key);
        for (const auto& element : value) expectDeclared(element, field);
    } else if constexpr (model::Record<T>) {
        // Inside a record each member brings its own declaration, and the one passed in is no
        // longer used.
        model::forEachField(value, [](const auto& member, const model::Field& f) { expectDeclared(member, f); });
    }
}

// With exceptions turned off, the parser reports bad text as a discarded value, which is turned
// into a failure showing that text.
void expectJSON(const char* what, const std::string& text) {
    if (nlohmann::json::parse(text, nullptr, false).is_discarded()) vadrelo::fuzz::fail(what, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const bool indent = in.byte() & 1;
    model::Diagnostics doc;
    fill(doc, in);
    // ToJSON must give valid JSON even for the raw document, before any text has been cleaned.
    expectJSON("ToJSON before Sanitize", model::ToJSON(doc, indent));

    // A fixed time keeps a replay repeatable and gives both passes the same clock, so a difference
    // between them comes from the document alone.
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    model::Sanitize(doc, now);
    const std::string once = model::ToJSON(doc, indent);
    expectJSON("ToJSON after Sanitize", once);
    // The document itself has no declaration, so an empty one is passed; as a record it does not
    // look at it.
    expectDeclared(std::as_const(doc), model::Field{});
    model::Sanitize(doc, now);
    // The second pass works on the result of the first, and comparing the JSON covers all that is
    // written out in one step.
    if (model::ToJSON(doc, indent) != once) vadrelo::fuzz::fail("Sanitize is not idempotent", once);
    return 0;
}
