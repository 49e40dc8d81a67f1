/*
 * Turns a parsed JSON value into a Report from the top down: the outer object is read key by key,
 * and each array entry goes through the decoder of its record type. The small readers turn a
 * missing or mistyped member into an empty text, 0 or an empty list, so decoding has no error
 * path. Words such as a status or an area are copied without being compared to a known set.
 */
#include "model/report.hpp"

#include "parse/json.hpp"

namespace vadrelo::model {
namespace {

using parse::JSONValue;

std::string text(const JSONValue& obj, const char* key) {
    return std::string(parse::JSONString(parse::JSONMember(&obj, key)).value_or(""));
}

int64_t integer(const JSONValue& obj, const char* key) {
    return parse::JSONInt64(parse::JSONMember(&obj, key)).value_or(0);
}

// Each entry yields one element, whatever its shape, so positions and the element count match the
// JSON array.
template <class T, class F>
std::vector<T> list(const JSONValue& obj, const char* key, F decode) {
    std::vector<T> out;
    const JSONValue* v = parse::JSONMember(&obj, key);
    if (!v || !v->IsArray()) return out;
    out.reserve(v->Size());
    for (const JSONValue& item : v->GetArray()) out.push_back(decode(item));
    return out;
}

Finding finding(const JSONValue& v) { return {text(v, "status"), text(v, "text"), text(v, "detail")}; }

ReportSection section(const JSONValue& v) {
    return {text(v, "area"), text(v, "status"), text(v, "title"), text(v, "text"),
            list<Finding>(v, "findings", finding)};
}

Recommendation recommendation(const JSONValue& v) {
    return {text(v, "area"), text(v, "text"), text(v, "why"), text(v, "risk")};
}

}  // namespace

Report DecodeReport(const JSONValue& value) {
    Report r;
    if (!value.IsObject()) return r;
    r.SchemaVersion = integer(value, "schema_version");
    r.Language = text(value, "language");
    r.Overall = text(value, "overall");
    r.Headline = text(value, "headline");
    r.Summary = text(value, "summary");
    r.Sections = list<ReportSection>(value, "sections", section);
    r.Recommendations = list<Recommendation>(value, "recommendations", recommendation);
    // Presence depends on the member being an object, not on its content: an empty object still
    // gives advice, with both texts empty.
    if (const JSONValue* advice = parse::JSONMember(&value, "system_advice"); advice && advice->IsObject())
        r.SystemAdvice = model::SystemAdvice{text(*advice, "path"), text(*advice, "text")};
    if (const JSONValue* gen = parse::JSONMember(&value, "generated_by"))
        r.GeneratedBy = {text(*gen, "mode"), text(*gen, "triage_model"), text(*gen, "report_model")};
    r.AIDisclosure = text(value, "ai_disclosure");
    return r;
}

}  // namespace vadrelo::model
