// Drive letters and their kinds, volume names, free space, the recycle bin and file sizes.
// Asking a drive's type touches no medium, so it is safe for removable, optical and
// disconnected network drives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

struct VolumeNames {
    std::string Label;
    std::string Filesystem;
};
std::optional<VolumeNames> VolumeInfo(std::string_view root);

struct VolumeSpace {
    int64_t TotalBytes = 0;
    int64_t FreeBytes = 0;  // all free bytes, not the caller's quota
};
std::optional<VolumeSpace> DiskSpace(std::string_view root);

struct RecycleBinInfo {
    int64_t Bytes = 0;
    int64_t Items = 0;
};
// Absent when the shell lacks the query, the query fails or answers negative figures.
std::optional<RecycleBinInfo> RecycleBin(std::string_view root);

// Size of a file; absent for a missing path, a pattern or a directory. Long paths get the
// long-path prefix.
std::optional<int64_t> FileSize(std::string_view path);

// The user's temporary directory as the system reports it (with its trailing backslash),
// or empty.
std::string TempDirectory();

}  // namespace vadrelo::winapi
