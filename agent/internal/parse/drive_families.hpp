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

struct DriveFamilyRow {
    const char* model;     // extended regular expression over the whole model text
    const char* firmware;  // likewise over the firmware text; empty: any firmware
    HoursUnit hours;
    bool reallocatedNotCount;
    bool pendingNotCount;
};

extern const DriveFamilyRow kDriveFamilies[];
extern const size_t kDriveFamilyCount;

}  // namespace detail
}  // namespace vadrelo::parse
