// The drive-letter and file-size operations over the installed fake machine.
#include "winapi/fake/volumes.hpp"

#include "base/ascii.hpp"
#include "winapi/fake/install.hpp"
#include "winapi/files.hpp"
#include "winapi/system.hpp"
#include "winapi/volume.hpp"

namespace vadrelo::winapi {
namespace {

// The drive of a root such as "C:\" or "C:"; anything longer names no drive.
const fake::Drive* driveOf(std::string_view root) {
    // Accepts "C:" and "C:\" but not "C", "C:/" or "C:\x". The size is tested first, so that
    // root[1] and root[2] exist when they are read.
    if (root.size() < 2 || root.size() > 3 || root[1] != ':' || (root.size() == 3 && root[2] != '\\')) return nullptr;
    // The keys are upper-case, so "c:" must be raised to find the entry for 'C'.
    const char c = base::ascii::ToUpper(root[0]);
    const auto& drives = fake::Installed().drives;
    const auto it = drives.find(c);
    return it == drives.end() ? nullptr : &it->second;
}

}  // namespace

// Bit 0 stands for A, so drives C and D give 4 + 8 = 12. The range test keeps the shift between 0
// and 25; an entry under another key gets no bit.
uint32_t LogicalDrives() {
    uint32_t mask = 0;
    for (const auto& [letter, drive] : fake::Installed().drives)
        if (letter >= 'A' && letter <= 'Z') mask |= 1u << (letter - 'A');
    return mask;
}

uint32_t DriveType(std::string_view root) {
    // Must come before the lookup: driveOf would turn such a root down too, but the answer would
    // then be DriveNoRootDir.
    if (root.find('\0') != std::string_view::npos) return DriveUnknown;
    const auto* d = driveOf(root);
    return d ? d->Type : DriveNoRootDir;
}

std::optional<VolumeNames> VolumeInfo(std::string_view root) {
    const auto* d = driveOf(root);
    return d ? d->Names : std::nullopt;
}

std::optional<VolumeSpace> DiskSpace(std::string_view root) {
    const auto* d = driveOf(root);
    return d ? d->Space : std::nullopt;
}

std::optional<RecycleBinInfo> RecycleBin(std::string_view root) {
    if (fake::Installed().storage.recycleBinQueryMissing) return std::nullopt;
    const auto* d = driveOf(root);
    // A negative size or count reads as a failed query, just like a missing drive or bin.
    if (d == nullptr || !d->RecycleBin || d->RecycleBin->Bytes < 0 || d->RecycleBin->Items < 0) return std::nullopt;
    return d->RecycleBin;
}

std::optional<int64_t> FileSize(std::string_view path) {
    return fake::Installed().files.Size(LongPathPrefix(path), false);
}

std::string TempDirectory() {
    const auto& m = fake::Installed();
    // A seeded directory is returned as it stands, without adding a backslash.
    if (m.storage.tempDirectory) return *m.storage.tempDirectory;
    // The first non-empty variable in this order wins, and its value ends in a backslash: "C:\T"
    // becomes "C:\T\".
    for (const char* name : {"TMP", "TEMP", "USERPROFILE"}) {
        std::string v = Getenv(name);
        if (!v.empty()) return v.back() == '\\' ? v : v + "\\";
    }
    std::string w = m.system.windowsDirectory;
    // An empty directory stays empty; adding the backslash would turn it into the root "\".
    return w.empty() || w.back() == '\\' ? w : w + "\\";
}

}  // namespace vadrelo::winapi
