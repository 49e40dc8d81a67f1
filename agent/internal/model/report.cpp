#include "model/report.hpp"

#include <nlohmann/json.hpp>

namespace vadrelo::model {
namespace {

using nlohmann::json;

const json* member(const json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::string text(const json& obj, const char* key) {
    const json* v = member(obj, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

int64_t integer(const json& obj, const char* key) {
    const json* v = member(obj, key);
    if (!v) return 0;
    if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<int64_t>();
    if (v->is_number_unsigned() && v->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) return v->get<int64_t>();
    return 0;
}

template <class T, class F>
std::vector<T> list(const json& obj, const char* key, F decode) {
    std::vector<T> out;
    const json* v = member(obj, key);
    if (!v || !v->is_array()) return out;
    out.reserve(v->size());
    for (const json& item : *v) out.push_back(decode(item));
    return out;
}

Finding finding(const json& v) {
    return {text(v, "status"), text(v, "text"), text(v, "detail")};
}

ReportSection section(const json& v) {
    return {text(v, "area"), text(v, "status"), text(v, "title"), text(v, "text"),
            list<Finding>(v, "findings", finding)};
}

Recommendation recommendation(const json& v) {
    return {text(v, "area"), text(v, "text"), text(v, "why"), text(v, "risk")};
}

}  // namespace

Report DecodeReport(const json& value) {
    Report r;
    if (!value.is_object()) return r;
    r.SchemaVersion = integer(value, "schema_version");
    r.Language = text(value, "language");
    r.Overall = text(value, "overall");
    r.Headline = text(value, "headline");
    r.Summary = text(value, "summary");
    r.Sections = list<ReportSection>(value, "sections", section);
    r.Recommendations = list<Recommendation>(value, "recommendations", recommendation);
    if (const json* advice = member(value, "system_advice"); advice && advice->is_object())
        r.SystemAdvice = model::SystemAdvice{text(*advice, "path"), text(*advice, "text")};
    if (const json* gen = member(value, "generated_by"))
        r.GeneratedBy = {text(*gen, "mode"), text(*gen, "triage_model"), text(*gen, "report_model")};
    r.AIDisclosure = text(value, "ai_disclosure");
    return r;
}

}  // namespace vadrelo::model
