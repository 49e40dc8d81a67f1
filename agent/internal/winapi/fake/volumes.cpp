#include "winapi/fake/volumes.hpp"

#include "winapi/fake/install.hpp"
#include "winapi/volume.hpp"

namespace vadrelo::winapi {
namespace {

char driveLetter(std::string_view root) {
    if (root.size() < 2 || root[1] != ':') return 0;
    char c = root[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? c : 0;
}

}  // namespace

uint32_t LogicalDrives() {
    uint32_t mask = 0;
    for (const auto& [letter, drive] : fake::Installed().drives) mask |= 1u << (letter - 'A');
    return mask;
}

uint32_t DriveType(std::string_view root) {
    if (root.find('\0') != std::string_view::npos) return DriveUnknown;
    const auto& drives = fake::Installed().drives;
    const auto it = drives.find(driveLetter(root));
    return it == drives.end() ? DriveNoRootDir : it->second.Type;
}

}  // namespace vadrelo::winapi
