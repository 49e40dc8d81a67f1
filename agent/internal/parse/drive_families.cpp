/*
 * Looks up how a drive keeps its SMART figures by scanning the text table from the top.
 * NextDriveFamilyRow cuts out one line at a time, MatchERE compares its patterns, and FamilyOfCode
 * decodes the code of the first row that fits.
 */
#include "parse/drive_families.hpp"

#include "base/ascii.hpp"
#include "parse/ere.hpp"

namespace vadrelo::parse {

bool detail::NextDriveFamilyRow(size_t& at, DriveFamilyRow& row) {
    const std::string_view table = DriveFamilies;
    if (at >= table.size()) return false;
    const size_t end = table.find('\n', at);
    if (end == std::string_view::npos) return false;
    // The views in row point into the static table, so nothing is copied.
    const std::string_view line = table.substr(at, end - at);
    // The offset moves on before the line is checked, so it is past a malformed line when false is
    // returned.
    at = end + 1;
    const size_t tab1 = line.find('\t');
    const size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) return false;
    row = {line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)};
    return !row.model.empty() && !row.code.empty();
}

DriveFamily detail::FamilyOfCode(std::string_view code) {
    DriveFamily f;
    // An empty code or an unlisted letter leaves the usual hours form.
    switch (code.empty() ? 'h' : code[0]) {
    case 'w': f.hours = HoursUnit::whole; break;
    case 'm': f.hours = HoursUnit::minutes; break;
    case '2': f.hours = HoursUnit::halfMinutes; break;
    case 's': f.hours = HoursUnit::seconds; break;
    case 'n': f.hours = HoursUnit::none; break;
    default: break;
    }
    f.reallocatedNotCount = code.find('r') != std::string_view::npos;
    f.pendingNotCount = code.find('p') != std::string_view::npos;
    return f;
}

DriveFamily FindDriveFamily(std::string_view model, std::string_view firmware) {
    model = base::ascii::Trim(model);
    firmware = base::ascii::Trim(firmware);
    if (model.empty()) return {};
    // The first row that matches decides, as in the database.
    detail::DriveFamilyRow row;
    for (size_t at = 0; detail::NextDriveFamilyRow(at, row);) {
        // The firmware is tested first; a row that asks for one is passed over when the drive's is
        // unknown.
        if (!row.firmware.empty() && (firmware.empty() || !detail::MatchERE(row.firmware, firmware))) continue;
        if (detail::MatchERE(row.model, model)) return detail::FamilyOfCode(row.code);
    }
    return {};
}

}  // namespace vadrelo::parse
