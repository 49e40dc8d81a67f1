// The fake machine's drive letters with their types, names, sizes and recycle bins; a letter
// that is not listed is absent.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "winapi/volume.hpp"

namespace vadrelo::winapi::fake {

struct Drive {
    uint32_t Type = DriveFixed;                  // a Windows drive type code
    std::optional<VolumeNames> Names{};          // absent: the volume query fails
    std::optional<VolumeSpace> Space{};          // absent: the free-space query fails
    std::optional<RecycleBinInfo> RecycleBin{};  // absent: the recycle-bin query fails
};

// Upper-case drive letter -> drive.
using Drives = std::map<char, Drive>;

}  // namespace vadrelo::winapi::fake
