// The service's answer to an uploaded document. Read only: the agent never sanitises or
// changes it, and any value is accepted; the renderer shows unknown values neutrally.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "parse/json.hpp"

namespace vadrelo::model {

struct Finding {
    std::string Status;
    std::string Text;
    std::string Detail;
};

struct ReportSection {
    std::string Area;
    std::string Status;
    std::string Title;
    std::string Text;
    std::vector<Finding> Findings;
};

struct Recommendation {
    std::string Area;
    std::string Text;
    std::string Why;
    std::string Risk;
};

struct SystemAdvice {
    std::string Path;
    std::string Text;
};

struct GeneratedBy {
    std::string Mode;
    std::string TriageModel;
    std::string ReportModel;
};

struct Report {
    int64_t SchemaVersion = 0;
    std::string Language;
    std::string Overall;
    std::string Headline;
    std::string Summary;
    std::vector<ReportSection> Sections;
    std::vector<Recommendation> Recommendations;
    std::optional<model::SystemAdvice> SystemAdvice;
    model::GeneratedBy GeneratedBy;
    std::string AIDisclosure;
};

// Fields are read by key: unknown keys are ignored, and a key that is missing, null or of
// another type leaves its field empty. Anything but an object gives the empty report.
Report DecodeReport(const parse::JSONValue& value);

}  // namespace vadrelo::model
