// Path tests shared by the sections that read user data: which paths lie on local disks
// (never touch a network or removable medium), which lie below a folder, and which
// folders of a browser's user-data directory are profiles.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "winapi/files.hpp"

namespace vadrelo::collect {

// "X:\..." on a fixed disk or a RAM disk.
bool isLocalPath(std::string_view path);

// True when path is dir or lies below it (case-insensitive); false for an empty dir.
bool underDir(std::string_view path, std::string_view dir);

// A folder that is no reparse point: safe to enter without leaving the tree.
inline bool plainDir(const winapi::DirEntry& d) {
    return d.IsDir() && (d.Attrs & winapi::FileAttributeReparsePoint) == 0;
}

inline constexpr size_t MaxBrowserProfiles = 16;

// Profile folders (dir + "\" + name) of a browser's user-data directory: "Default",
// "Profile ..." and "Guest Profile" subfolders that are no reparse points, in listing
// order, at most 16.
std::vector<std::string> browserProfiles(std::string_view userDataDir);

// The texts without repeats, first occurrences in their order.
std::vector<std::string> uniqueStrings(const std::vector<std::string>& texts);

}  // namespace vadrelo::collect
