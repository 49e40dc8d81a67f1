/*
 * Checks the report decoder by feeding it JSON text through the real parser. The cases cover a
 * complete report, members that are missing or of the wrong type, and list entries and words the
 * agent does not know. Together they pin the decoder's leniency: odd input empties a field but
 * does not reject the report.
 */
#include "model/report.hpp"

#include <gtest/gtest.h>

#include "parse/json.hpp"

namespace vadrelo::model {
namespace {

// A parse failure is recorded without stopping the test, and the empty Report returned then keeps
// the caller from dereferencing null. The parsed document is gone once this returns, which works
// because Report holds its own strings.
Report decode(const char* text) {
    const auto doc = parse::ReadJSON(text);
    EXPECT_NE(doc, nullptr) << text;
    return doc ? DecodeReport(*doc) : Report{};
}

// The input also carries "future_key", which must not disturb the known fields.
TEST(DecodeReport, ReadsEveryFieldByKey) {
    Report r = decode(R"({
        "schema_version": 1, "language": "sk", "overall": "orange", "headline": "H", "summary": "S",
        "sections": [{"area": "disk", "status": "red", "title": "T", "text": "X",
                      "findings": [{"status": "red", "text": "F", "detail": "D"}]}],
        "recommendations": [{"area": "disk", "text": "R", "why": "W", "risk": "low"}],
        "system_advice": {"path": "upgrade", "text": "A"},
        "generated_by": {"mode": "rules", "triage_model": "t", "report_model": "m"},
        "ai_disclosure": "AI", "future_key": {"x": 1}})");
    EXPECT_EQ(r.SchemaVersion, 1);
    EXPECT_EQ(r.Language, "sk");
    EXPECT_EQ(r.Overall, "orange");
    EXPECT_EQ(r.Headline, "H");
    EXPECT_EQ(r.Summary, "S");
    // The size is asserted, not just expected, because indexing an empty list below would be
    // undefined.
    ASSERT_EQ(r.Sections.size(), 1u);
    EXPECT_EQ(r.Sections[0].Area, "disk");
    EXPECT_EQ(r.Sections[0].Status, "red");
    EXPECT_EQ(r.Sections[0].Title, "T");
    EXPECT_EQ(r.Sections[0].Text, "X");
    ASSERT_EQ(r.Sections[0].Findings.size(), 1u);
    EXPECT_EQ(r.Sections[0].Findings[0].Detail, "D");
    ASSERT_EQ(r.Recommendations.size(), 1u);
    EXPECT_EQ(r.Recommendations[0].Why, "W");
    EXPECT_EQ(r.Recommendations[0].Risk, "low");
    ASSERT_TRUE(r.SystemAdvice.has_value());
    EXPECT_EQ(r.SystemAdvice->Path, "upgrade");
    EXPECT_EQ(r.SystemAdvice->Text, "A");
    EXPECT_EQ(r.GeneratedBy.Mode, "rules");
    EXPECT_EQ(r.GeneratedBy.TriageModel, "t");
    EXPECT_EQ(r.GeneratedBy.ReportModel, "m");
    EXPECT_EQ(r.AIDisclosure, "AI");
}

// Numbers are not coerced: the text "1" is not read as 1, and 1.5 is not cut to 1. The value
// 18446744073709551615 is 2^64 - 1, too large for int64_t, and must give 0 instead of wrapping to
// -1. An array or null at the top gives the empty report.
TEST(DecodeReport, MissingOrMistypedValuesLeaveFieldsEmpty) {
    struct Case {
        const char* json;
    } cases[] = {
        {"{}"},
        {R"({"schema_version": "1", "overall": 3, "headline": null, "sections": {}, "recommendations": "x",
             "system_advice": "x", "generated_by": [], "ai_disclosure": false})"},
        {R"({"schema_version": 1.5})"},
        {R"({"schema_version": 18446744073709551615})"},
        {"[]"},
        {"null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        Report r = decode(c.json);
        EXPECT_EQ(r.SchemaVersion, 0);
        EXPECT_EQ(r.Overall, "");
        EXPECT_EQ(r.Headline, "");
        EXPECT_TRUE(r.Sections.empty());
        EXPECT_TRUE(r.Recommendations.empty());
        EXPECT_FALSE(r.SystemAdvice.has_value());
        EXPECT_EQ(r.GeneratedBy.Mode, "");
        EXPECT_EQ(r.AIDisclosure, "");
    }
}

// The number 7 becomes a section with empty fields, so "printers" stays at index 1; likewise the
// null finding keeps its place at index 0. Unknown words such as "purple" and "extreme" come
// through unchanged.
TEST(DecodeReport, ListEntriesOfAnyShapeAreKept) {
    Report r = decode(R"({"overall": "purple",
        "sections": [7, {"area": "printers", "findings": [null, {"text": "f", "status": "blue"}]}],
        "recommendations": [{"text": "r", "risk": "extreme"}]})");
    EXPECT_EQ(r.Overall, "purple");
    ASSERT_EQ(r.Sections.size(), 2u);
    EXPECT_EQ(r.Sections[0].Area, "");
    EXPECT_EQ(r.Sections[1].Area, "printers");
    ASSERT_EQ(r.Sections[1].Findings.size(), 2u);
    EXPECT_EQ(r.Sections[1].Findings[1].Status, "blue");
    ASSERT_EQ(r.Recommendations.size(), 1u);
    EXPECT_EQ(r.Recommendations[0].Risk, "extreme");
}

}  // namespace
}  // namespace vadrelo::model
