/*
 * Sorts paths by their text and drive type, lists a browser's profile folders through the
 * directory reader, and removes repeated texts.
 */
#include "collect/local_paths.hpp"

#include <algorithm>

#include "base/unique_list.hpp"
#include "parse/unicode.hpp"
#include "winapi/files.hpp"
#include "winapi/volume.hpp"

namespace vadrelo::collect {

bool isLocalPath(std::string_view path) {
    // Turns away "C:", "C:x" and "\\srv\s" by their text alone, before the system is asked about a
    // drive.
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\') return false;
    const uint32_t type = winapi::DriveType(path.substr(0, 3));
    return type == winapi::DriveFixed || type == winapi::DriveRAMDisk;
}

bool underDir(std::string_view path, std::string_view dir) {
    if (dir.empty()) return false;
    const std::string p = parse::unicode::Lower(path);
    const std::string d = parse::unicode::Lower(dir);
    return p == d || (p.size() > d.size() && p.compare(0, d.size(), d) == 0 && p[d.size()] == '\\');
}

std::vector<std::string> browserProfiles(std::string_view userDataDir) {
    std::vector<std::string> out;
    const std::string base(userDataDir);
    (void)winapi::ReadDir(base, [&](const winapi::DirEntry& e) {
        if (!plainDir(e)) return true;
        const std::string_view n = e.Name;
        if (n == "Default" || n.starts_with("Profile ") || n == "Guest Profile") out.push_back(base + "\\" + e.Name);
        // Returning false ends the listing: after the 16th profile, 16 < 16 no longer holds.
        return out.size() < MaxBrowserProfiles;
    });
    return out;
}

std::vector<std::string> uniqueStrings(const std::vector<std::string>& texts) {
    base::UniqueList<std::string> out;
    for (const auto& t : texts) out.Add(t, t);
    return out.Take();
}

}  // namespace vadrelo::collect
