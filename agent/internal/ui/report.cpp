/*
 * Lays out a service report as lines on a Printer, in a fixed order from the overall light to the
 * disclosure. Each free text goes through Clean or OneLine before printing, and an optional part
 * is left out when nothing remains of it. Status, area and risk values are matched against fixed
 * lists, so only known ones become part of a translation key. RenderReport calls section and
 * recommendation for the repeated parts, whose number is capped.
 */
#include "ui/report.hpp"

#include <algorithm>
#include <array>

#include "i18n/i18n.hpp"
#include "ui/text.hpp"

namespace vadrelo::ui {
namespace {

constexpr std::array<std::string_view, 7> kAreas = {"drivers",  "disk",    "startup", "applications",
                                                    "security", "updates", "system"};
// The caps count list entries before cleaning, so an empty one uses up a place: if the first of 25
// recommendations is empty, at most 19 are shown.
constexpr std::size_t kMaxSections = 12;
constexpr std::size_t kMaxFindings = 40;
constexpr std::size_t kMaxRecommendations = 20;

bool isLight(std::string_view s) { return s == "green" || s == "orange" || s == "red"; }

bool isRisk(std::string_view s) { return s == "low" || s == "medium" || s == "high"; }

std::string key(std::string_view group, std::string_view name) { return std::string(group) + std::string(name); }

void section(Printer& p, const model::ReportSection& s, std::string_view lang, bool details) {
    p.Blank();
    std::string title = OneLine(s.Title, 120);
    // The report's own title wins. An unknown area without a title leaves it empty, and the line
    // shows the light alone.
    if (title.empty() && knownArea(s.Area)) title = i18n::T(lang, key("area.", s.Area));
    p.Print(statusColor(s.Status), "[" + lightLabel(lang, s.Status) + "]");
    p.Print(Color::Strong, " " + title);
    // Print leaves the line open and Blank ends it here, while at the start of a line Blank makes
    // an empty one.
    p.Blank();
    if (std::string text = Clean(s.Text, 1200); !text.empty()) p.Indented(Color::Plain, 4, text);
    const std::size_t n = std::min(s.Findings.size(), kMaxFindings);
    for (std::size_t i = 0; i < n; ++i) {
        const model::Finding& f = s.Findings[i];
        std::string text = Clean(f.Text, 400);
        if (text.empty()) continue;
        p.Hanging(statusColor(f.Status), "    - ", Color::Plain, text);
        if (!details) continue;
        // Six spaces match the width of "    - ", so the detail lines up under the finding's text.
        if (std::string detail = Clean(f.Detail, 600); !detail.empty())
            p.Hanging(Color::Plain, "      ", Color::Dim, detail);
    }
}

// Returns whether the recommendation was shown (and so numbered).
bool recommendation(Printer& p, const model::Recommendation& r, int number, std::string_view lang) {
    std::string text = Clean(r.Text, 400);
    if (text.empty()) return false;
    p.Blank();
    // Pads the number so that "  9. " and " 10. " both take 5 columns, which the indent below
    // relies on. The cap of 20 keeps numbers at two digits.
    std::string prefix = number < 10 ? "  " : " ";
    prefix += std::to_string(number) + ". ";
    p.Hanging(Color::Strong, prefix, Color::Plain, text);
    const std::string indent(5, ' ');
    if (std::string why = Clean(r.Why, 400); !why.empty())
        p.Hanging(Color::Plain, indent, Color::Dim, i18n::T(lang, "report.why") + ": " + why);
    // An unrecognised risk such as "extreme" gets no line, whereas an unrecognised light is shown
    // as unknown.
    if (isRisk(r.Risk))
        p.Hanging(Color::Plain, indent, Color::Dim,
                  i18n::T(lang, "report.risk") + ": " + i18n::T(lang, key("risk.", r.Risk)));
    return true;
}

}  // namespace

std::string lightLabel(std::string_view lang, std::string_view status) {
    return i18n::T(lang, isLight(status) ? key("light.", status) : std::string("light.unknown"));
}

Color statusColor(std::string_view status) {
    if (status == "red") return Color::Bad;
    if (status == "green") return Color::Good;
    if (status == "orange") return Color::Warn;
    return Color::Dim;
}

bool knownArea(std::string_view area) { return std::find(kAreas.begin(), kAreas.end(), area) != kAreas.end(); }

void RenderReport(Printer& p, const model::Report* report, std::string_view lang, bool details) {
    if (report == nullptr) return;
    const model::Report& r = *report;

    p.Blank();
    p.Rule(Color::Strong);
    p.Indented(Color::Strong, 2, i18n::T(lang, "report.title"));
    p.Rule(Color::Strong);
    p.Blank();

    p.Print(Color::Strong, i18n::T(lang, "report.overall") + ": ");
    p.Print(statusColor(r.Overall), lightLabel(lang, r.Overall));
    p.Blank();

    if (std::string headline = OneLine(r.Headline, 160); !headline.empty()) {
        p.Blank();
        p.Line(Color::Strong, headline);
    }
    if (std::string summary = Clean(r.Summary, 1200); !summary.empty()) {
        p.Blank();
        p.Line(Color::Plain, summary);
    }

    const std::size_t sections = std::min(r.Sections.size(), kMaxSections);
    if (sections > 0) {
        p.Blank();
        p.Line(Color::Strong, i18n::T(lang, "report.details"));
    }
    for (std::size_t i = 0; i < sections; ++i) section(p, r.Sections[i], lang, details);

    p.Blank();
    p.Line(Color::Strong, i18n::T(lang, "report.recommendations"));
    int counted = 0;
    const std::size_t recs = std::min(r.Recommendations.size(), kMaxRecommendations);
    // The number moves on only when a recommendation was shown, so skipped ones leave no gap.
    for (std::size_t i = 0; i < recs; ++i)
        if (recommendation(p, r.Recommendations[i], counted + 1, lang)) ++counted;
    // Also reached when every recommendation was empty after cleaning, so the heading above does
    // not stand alone.
    if (counted == 0) p.Indented(Color::Plain, 4, i18n::T(lang, "report.none"));

    if (r.SystemAdvice) {
        if (std::string advice = Clean(r.SystemAdvice->Text, 800); !advice.empty()) {
            p.Blank();
            p.Line(Color::Strong, i18n::T(lang, "report.system_advice"));
            p.Indented(Color::Plain, 4, advice);
        }
    }
    if (std::string disclosure = Clean(r.AIDisclosure, 300); !disclosure.empty()) {
        p.Blank();
        p.Line(Color::Dim, disclosure);
    }
    p.Blank();
    p.Rule(Color::Strong);
}

}  // namespace vadrelo::ui
