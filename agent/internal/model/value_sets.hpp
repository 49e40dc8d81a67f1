// The fixed value sets and patterns of the document's enumerated and validated fields.
#pragma once

#include <array>
#include <string_view>

#include "model/field.hpp"

namespace vadrelo::model {

namespace sets {
using namespace std::string_view_literals;
// Each entry needs the sv suffix: the array takes its element type and length from its
// initialisers, so a new value needs no count changed.
inline constexpr std::array AgentBuild{"legacy"sv, "modern"sv, "dev"sv};
// These are not the names OSArch uses: "amd64" here is "x64" there, and only "arm64" is in both
// sets.
inline constexpr std::array AgentArch{"386"sv, "amd64"sv, "arm64"sv};
inline constexpr std::array Locale{"cs"sv, "sk"sv};
// Members are compared whole, so "8" and "8.1" are two separate values and neither stands for the
// other.
inline constexpr std::array OSFamily{"xp"sv, "vista"sv, "7"sv, "8"sv, "8.1"sv, "10"sv, "11"sv, "server"sv, "unknown"sv};
inline constexpr std::array OSArch{"x86"sv, "x64"sv, "arm64"sv};
inline constexpr std::array Chassis{"desktop"sv, "notebook"sv, "tablet"sv, "all_in_one"sv,
                                    "mini_pc"sv, "server"sv,   "other"sv,  "unknown"sv};
// There is no "other" here, so a status outside the first three has only "unknown" to fall back
// on.
inline constexpr std::array DeviceStatus{"ok"sv, "problem"sv, "disabled"sv, "unknown"sv};
inline constexpr std::array VolumeKind{"fixed"sv, "removable"sv, "cdrom"sv, "network"sv, "ramdisk"sv, "unknown"sv};
// Both "other" and "unknown" are members, so a bus that is known but not listed can be told from
// one that could not be determined.
inline constexpr std::array DiskBus{"ata"sv, "sata"sv, "nvme"sv,    "usb"sv,   "scsi"sv,
                                    "sd"sv,  "raid"sv, "virtual"sv, "other"sv, "unknown"sv};
inline constexpr std::array DiskMedia{"hdd"sv, "ssd"sv, "unknown"sv};
inline constexpr std::array SmartStatus{"ok"sv, "failing"sv, "unknown"sv};
inline constexpr std::array SpaceUsageID{"user_temp"sv,
                                         "windows_temp"sv,
                                         "windows_update_cache"sv,
                                         "recycle_bin"sv,
                                         "windows_old"sv,
                                         "downloads"sv,
                                         "documents"sv,
                                         "desktop"sv,
                                         "pictures"sv,
                                         "videos"sv,
                                         "music"sv,
                                         "browser_cache"sv,
                                         "crash_dumps"sv,
                                         "hibernation_file"sv,
                                         "page_file"sv,
                                         "other"sv};
// This set has "other" but no "unknown"; "registry_run" and "registry_runonce" are distinct
// sources.
inline constexpr std::array AutostartSource{"registry_run"sv,   "registry_runonce"sv, "startup_folder"sv, "service"sv,
                                            "scheduled_task"sv, "winlogon"sv,         "other"sv};
inline constexpr std::array AutostartScope{"machine"sv, "user"sv};
// "auto" does not cover "auto_delayed": the delayed start is a value of its own.
inline constexpr std::array ServiceStart{"boot"sv, "system"sv, "auto"sv, "auto_delayed"sv, "manual"sv, "disabled"sv};
// Wider than AutostartScope: "machine_32bit" is valid here but not there.
inline constexpr std::array ApplicationScope{"machine"sv, "machine_32bit"sv, "user"sv};
inline constexpr std::array ApplicationKind{"desktop"sv, "store"sv};
inline constexpr std::array Browser{"chrome"sv, "edge"sv, "firefox"sv, "opera"sv, "brave"sv, "ie"sv, "other"sv};
inline constexpr std::array SecurityCenterHealth{"good"sv, "not_monitored"sv, "poor"sv, "snoozed"sv, "unknown"sv};
inline constexpr std::array WindowsUpdateMode{"automatic"sv, "notify"sv, "disabled"sv, "unknown"sv};
}  // namespace sets

// Patterns in the regular-expression syntax the published schema uses; the sanitiser checks
// them with equivalent hand matchers (see patterns.hpp).
inline constexpr std::string_view MachineIDPattern = "^[0-9a-f]{64}$";
// Three numeric parts with an optional fourth: "10.0.19045" and "10.0.19045.3803" match, "10.0"
// does not.
inline constexpr std::string_view OSVersionPattern = R"(^[0-9]+\.[0-9]+\.[0-9]+(\.[0-9]+)?$)";
// Only the shape counts, with zero-padded month and day: "2024-02-03" matches, "2024-2-3" does
// not.
inline constexpr std::string_view ISODatePattern = "^[0-9]{4}-[0-9]{2}-[0-9]{2}$";
// One upper-case letter and a colon, with nothing after it: "C:" matches, "c:" and "C:\" do not.
inline constexpr std::string_view VolumeMountPattern = "^[A-Z]:$";

// True when text equals one member exactly (byte-wise, case-sensitive).
bool InEnum(std::string_view text, ValueSet set);

}  // namespace vadrelo::model
