// The service's report in the console: overall light, headline and summary, area sections
// with findings, numbered recommendations, system advice and the disclosure.
#pragma once

#include <string>
#include <string_view>

#include "model/report.hpp"
#include "ui/printer.hpp"

namespace vadrelo::ui {

// Nothing is printed for an absent report; details adds the findings' technical details.
void RenderReport(Printer& p, const model::Report* report, std::string_view lang, bool details);

// "light." + status for the three lights, "light.unknown" for anything else.
std::string lightLabel(std::string_view lang, std::string_view status);

Color statusColor(std::string_view status);

bool knownArea(std::string_view area);

}  // namespace vadrelo::ui
