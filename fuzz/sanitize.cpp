// A document whose texts, numbers and list lengths all come from the input: the sanitiser
// must leave a document whose JSON parses back, and a second pass must change nothing.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "check.hpp"
#include "input.hpp"
#include "model/diagnostics.hpp"
#include "model/json.hpp"
#include "model/sanitize.hpp"

namespace {

namespace model = vadrelo::model;
using vadrelo::fuzz::Input;

template <class T>
void fill(T& value, Input& in) {
    if constexpr (std::is_same_v<T, std::string>) {
        value = std::string(in.piece());
    } else if constexpr (std::is_same_v<T, bool>) {
        value = in.byte() & 1;
    } else if constexpr (std::is_integral_v<T>) {
        value = static_cast<T>(in.number(sizeof(T)));
    } else if constexpr (model::IsOptional<T>::value) {
        if (in.byte() & 1) {
            value.emplace();
            fill(*value, in);
        }
    } else if constexpr (model::IsList<T>::value) {
        value.resize(in.byte() % 3);
        for (auto& element : value) fill(element, in);
    } else if constexpr (model::Record<T>) {
        model::forEachField(value, [&in](auto& member, const model::Field&) { fill(member, in); });
    }
}

void expectJSON(const char* what, const std::string& text) {
    if (nlohmann::json::parse(text, nullptr, false).is_discarded()) vadrelo::fuzz::fail(what, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const bool indent = in.byte() & 1;
    model::Diagnostics doc;
    fill(doc, in);
    expectJSON("ToJSON before Sanitize", model::ToJSON(doc, indent));

    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    model::Sanitize(doc, now);
    const std::string once = model::ToJSON(doc, indent);
    expectJSON("ToJSON after Sanitize", once);
    model::Sanitize(doc, now);
    if (model::ToJSON(doc, indent) != once) vadrelo::fuzz::fail("Sanitize is not idempotent", once);
    return 0;
}
