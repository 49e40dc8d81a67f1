#include "parse/drive_families.hpp"

#include "base/ascii.hpp"
#include "parse/ere.hpp"

namespace vadrelo::parse {

DriveFamily FindDriveFamily(std::string_view model, std::string_view firmware) {
    model = base::ascii::Trim(model);
    firmware = base::ascii::Trim(firmware);
    if (model.empty()) return {};
    // The first row that matches decides, as in the database.
    for (size_t i = 0; i < detail::kDriveFamilyCount; ++i) {
        const auto& row = detail::kDriveFamilies[i];
        const std::string_view fw = row.firmware;
        if (!fw.empty() && (firmware.empty() || !detail::MatchERE(fw, firmware))) continue;
        if (!detail::MatchERE(row.model, model)) continue;
        return {row.hours, row.reallocatedNotCount, row.pendingNotCount};
    }
    return {};
}

}  // namespace vadrelo::parse
