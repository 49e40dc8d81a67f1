// The fake machine's drive letters. Facilities of disks and volumes add their answers to
// Drive; a letter that is not listed is absent.
#pragma once

#include <cstdint>
#include <map>

namespace vadrelo::winapi::fake {

struct Drive {
    uint32_t Type = 3;  // a Windows drive type code (fixed by default)
};

// Upper-case drive letter -> drive.
using Drives = std::map<char, Drive>;

}  // namespace vadrelo::winapi::fake
