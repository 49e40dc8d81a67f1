// The "disks" section: drive letters, physical disks with their health, and the space
// taken by well-known folders.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/thread.hpp"
#include "collect/collect.hpp"
#include "collect/environment.hpp"
#include "model/diagnostics.hpp"
#include "winapi/storage.hpp"

namespace vadrelo::collect {

// The section's run function.
ApplyFn collectDisks(Context& ctx);
// The same over a given environment (tests install several machines in one process).
ApplyFn collectDisksOn(Context& ctx, const environment& e);

std::vector<model::Volume> collectVolumes(Context& ctx, const environment& e);

// How long one drive may take to answer its queries: a sleeping or failing drive must not
// cost the section the volumes and the other disks.
inline constexpr std::chrono::milliseconds DriveAnswerLimit{8000};

struct physicalOptions {
    std::chrono::milliseconds driveLimit = DriveAnswerLimit;
    base::ThreadStarter start = base::StartDetached;
};

std::vector<model::PhysicalDisk> collectPhysical(Context& ctx, const environment& e, const physicalOptions& opts = {});

inline constexpr int MaxDriveNumber = 63;
inline constexpr int MaxFailedOpens = 8;  // drive numbers in a row that cannot be opened

// "fixed", "removable", ... for a drive type code; empty for a letter without a root.
std::string driveKind(uint32_t type);
// "sata", "nvme", ... for a storage bus type code.
std::string busName(uint32_t bus);

// Health of an open disk; may settle the record's media from "unknown".
model::Smart readSmart(const winapi::Disk& disk, model::PhysicalDisk& rec, const environment& e);

// Space usage.

struct spaceTarget {
    std::string id;
    std::string path;
    bool file = false;      // one file, not a directory
    bool personal = false;  // one of the user's own folders
};

std::vector<spaceTarget> spaceTargets(const environment& e);

// A folder of the user: "User Shell Folders", else "Shell Folders", expanded, without
// trailing backslashes; fallback when empty or still holding a variable.
std::string userFolder(std::string_view name, const std::string& fallback);

// Page files from "ExistingPageFiles", or the system drive's pagefile.sys.
std::vector<std::string> pageFiles(const environment& e);

struct walkResult {
    int64_t bytes = 0;
    int64_t files = 0;
    bool truncated = false;     // stopped early, by time or by the directory limit
    bool denied = false;        // a directory below the root could not be listed
    bool rootError = false;     // the root itself could not be listed
    base::Error rootFailure{};  // why, when it could not
    // The most bytes of path text the pending stack held at once.
    int64_t peakPendingBytes = 0;
};

inline constexpr size_t MaxPendingDirs = 200000;
// Long names under a deep path make each pending path long: the bytes are bounded as well.
inline constexpr int64_t MaxPendingBytes = 16 * 1024 * 1024;
inline constexpr unsigned ClockEvery = 256;  // entries between two looks at the clock

struct walkOptions {
    size_t maxPending = MaxPendingDirs;
    int64_t maxPendingPathBytes = MaxPendingBytes;
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
};

// Sums the logical sizes of the files below root, not entering reparse points nor the
// excluded directories (lower-cased full paths), and not counting files whose data is
// only in remote storage.
walkResult walkTree(const std::string& root, Clock::time_point deadline,
                    const std::unordered_set<std::string>& excluded, const walkOptions& opts = {});

inline constexpr size_t MaxSpaceEntries = 64;

std::vector<model::SpaceUsage> collectSpaceUsage(Context& ctx, const environment& e, const walkOptions& opts = {});

}  // namespace vadrelo::collect
