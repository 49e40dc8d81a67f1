#include <windows.h>

#include <cwchar>

#include "winapi/files.hpp"
#include "winapi/handle_windows.hpp"
#include "winapi/procedures_windows.hpp"
#include "winapi/volume.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::winapi {
namespace {

// A root the system can be given: no embedded NUL.
bool passable(std::string_view s) { return s.find('\0') == std::string_view::npos; }

}  // namespace

uint32_t LogicalDrives() {
    auto fn = proc::GetLogicalDrives.Get();
    return fn ? fn() : 0;
}

uint32_t DriveType(std::string_view root) {
    auto fn = proc::GetDriveTypeW.Get();
    if (!fn || !passable(root)) return DriveUnknown;
    return fn(Wide(root).c_str());
}

std::optional<VolumeNames> VolumeInfo(std::string_view root) {
    auto fn = proc::GetVolumeInformationW.Get();
    if (!fn || !passable(root)) return std::nullopt;
    wchar_t label[262] = {}, fsName[262] = {};
    if (!fn(Wide(root).c_str(), label, 261, nullptr, nullptr, nullptr, fsName, 261)) return std::nullopt;
    return VolumeNames{NarrowUntilNul(label, 262), NarrowUntilNul(fsName, 262)};
}

std::optional<VolumeSpace> DiskSpace(std::string_view root) {
    auto fn = proc::GetDiskFreeSpaceExW.Get();
    if (!fn || !passable(root)) return std::nullopt;
    ULARGE_INTEGER avail{}, total{}, free{};
    if (!fn(Wide(root).c_str(), &avail, &total, &free)) return std::nullopt;
    return VolumeSpace{int64_t(total.QuadPart), int64_t(free.QuadPart)};
}

std::optional<RecycleBinInfo> RecycleBin(std::string_view root) {
    auto fn = proc::SHQueryRecycleBinW.Get();
    if (!fn || !passable(root)) return std::nullopt;
    RecycleBinQuery info{};
    info.cbSize = sizeof(info);
    if (fn(Wide(root).c_str(), &info) != S_OK || info.i64Size < 0 || info.i64NumItems < 0) return std::nullopt;
    return RecycleBinInfo{info.i64Size, info.i64NumItems};
}

std::optional<int64_t> FileSize(std::string_view path) {
    // A search pattern would name some other file.
    if (!passable(path) || path.find_first_of("*?") != std::string_view::npos) return std::nullopt;
    WIN32_FIND_DATAW fd;
    if (!ScopedFind(FindFirstFileW(Wide(LongPathPrefix(path)).c_str(), &fd))) return std::nullopt;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
    return int64_t(uint64_t(fd.nFileSizeHigh) << 32 | fd.nFileSizeLow);
}

std::string TempDirectory() {
    wchar_t buf[MAX_PATH + 2] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    if (n == 0 || n > MAX_PATH + 1) return {};
    return Narrow(buf, n);
}

}  // namespace vadrelo::winapi
