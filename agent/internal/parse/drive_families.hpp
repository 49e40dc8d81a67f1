// ATA drive families that keep their SMART figures in other than the usual form: power-on
// time in minutes, half-minutes or seconds, or attributes 5 and 197 put to other uses. The
// facts come from smartmontools' drive database; gen_drive_families.py writes the table.
#pragma once

#include <cstddef>
#include <string_view>

namespace vadrelo::parse {

// How attribute 9 counts: hours in the low 24 bits (the usual form), the whole raw value
// in hours, minutes, half-minutes or seconds, or no power-on time at all.
enum class HoursUnit { hours, whole, minutes, halfMinutes, seconds, none };

struct DriveFamily {
    HoursUnit hours = HoursUnit::hours;
    bool reallocatedNotCount = false;  // attribute 5 counts something other than sectors
    bool pendingNotCount = false;      // attribute 197 likewise
};

// The family of a drive by its IDENTIFY model and firmware texts (trimmed); the usual form
// when no row matches. A row with a firmware pattern needs the firmware to be known.
DriveFamily FindDriveFamily(std::string_view model, std::string_view firmware);

namespace detail {

// The rows as one text, a row a line: the model pattern (an extended regular expression over
// the whole model text), a tab, the firmware pattern (empty: any firmware), a tab, and the
// row's code: the hours unit's letter (h, w, m, 2 for half-minutes, s, n) followed by "r"
// when attribute 5 and "p" when attribute 197 is no sector count.
extern const char DriveFamilies[];

struct DriveFamilyRow {
    std::string_view model, firmware, code;
};

// The row at offset at of the table, and the offset of the next one; false at the end or
// for a malformed row.
bool NextDriveFamilyRow(size_t& at, DriveFamilyRow& row);

DriveFamily FamilyOfCode(std::string_view code);

}  // namespace detail
}  // namespace vadrelo::parse
