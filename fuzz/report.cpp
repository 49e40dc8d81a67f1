// The service's answer is outside input: any bytes, parsed as the client parses them, must
// decode into a report or the empty one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/report.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
    (void)vadrelo::model::DecodeReport(answer);
    if (answer.is_object()) {
        auto it = answer.find("report");
        if (it != answer.end()) (void)vadrelo::model::DecodeReport(*it);
    }
    return 0;
}
