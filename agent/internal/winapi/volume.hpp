// Drive letters and their kinds. Asking a drive's type touches no medium, so it is safe
// for removable, optical and disconnected network drives.
#pragma once

#include <cstdint>
#include <string_view>

namespace vadrelo::winapi {

// Windows drive type codes.
inline constexpr uint32_t DriveUnknown = 0;
inline constexpr uint32_t DriveNoRootDir = 1;
inline constexpr uint32_t DriveRemovable = 2;
inline constexpr uint32_t DriveFixed = 3;
inline constexpr uint32_t DriveRemote = 4;
inline constexpr uint32_t DriveCDROM = 5;
inline constexpr uint32_t DriveRAMDisk = 6;

// Bit mask of the drive letters present (bit 0 = A:); 0 on failure.
uint32_t LogicalDrives();

// Drive type code of a root such as "C:\"; 0 when the text cannot be passed (it holds a
// zero character).
uint32_t DriveType(std::string_view root);

}  // namespace vadrelo::winapi
