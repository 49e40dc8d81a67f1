// The fake machine's file system: folders and files held in memory, and drive letters
// mapped to host folders (read through the host file system). Paths are Windows paths,
// compared without regard to case; "/" is accepted as a separator.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winapi/files.hpp"

namespace vadrelo::winapi::fake {

inline constexpr uint32_t FileAttributeArchive = 0x20;

class FileTree {
public:
    // A folder and any missing parents.
    void AddDir(std::string_view path, uint32_t attrs = FileAttributeDirectory);
    // A file with its contents; missing parent folders are created.
    void AddFile(std::string_view path, std::string data = {}, uint32_t attrs = FileAttributeArchive);
    // A file that reports a size without holding that many bytes (large dumps, caches).
    void AddSizedFile(std::string_view path, int64_t size, uint32_t attrs = FileAttributeArchive);
    // The publisher in the version resource of a file (in memory or on a mapped drive).
    void SetCompany(std::string_view path, std::string company);
    // The 8.3 form of a path; LongPath maps it back.
    void SetShortPath(std::string_view longPath, std::string shortPath);
    // Listing the folder, or opening the file, fails with this Windows error code; 0 lifts a
    // failure set before.
    void FailListing(std::string_view path, uint32_t code);
    // An indirect resource string and its resolved text.
    void SetIndirectString(std::string indirect, std::string text);
    // "D:" (any case) maps to a host folder; every path on the drive is read from there.
    void MapDrive(std::string_view drive, std::string hostDir);
    // 32-bit view of a 64-bit system: paths below system32 are served from syswow64, and
    // those below Sysnative beside it from system32, unless the file system is native
    // (WithNativeFS). Both are full paths. A machine with wow64 set gets its Windows
    // directory's folders when it is installed, unless a test chose others.
    void SetRedirection(std::string_view system32, std::string_view syswow64);
    bool Redirected() const;

    struct Node {
        std::string Name;  // as added, for listings
        uint32_t Attrs = 0;
        std::string Data;
        int64_t Size = 0;
    };

    // What the file-system operations see; native says whether redirection is off.
    base::Status<> List(std::string_view dir, bool native, const std::function<bool(const DirEntry&)>& visit) const;
    std::optional<uint32_t> Attributes(std::string_view path, bool native) const;
    base::Result<std::string> Read(std::string_view path, size_t limit, bool native) const;
    // Where an opened file's bytes come from: a file of the tree (valid while the tree
    // lives) or a file on the host; an "open" path error when it cannot be opened.
    struct Opened {
        const std::string* Data = nullptr;
        std::string HostPath;
    };
    base::Result<Opened> Open(std::string_view path, bool native) const;
    std::string Company(std::string_view path, bool native) const;
    std::string Short(std::string_view path) const;
    std::string Long(std::string_view path) const;
    std::optional<std::string> Indirect(std::string_view s) const;
    // The results file: into the tree, or onto the host for a mapped drive.
    base::Status<> Write(std::string_view path, std::string_view data);
    // Size of a file (not a folder); absent when missing.
    std::optional<int64_t> Size(std::string_view path, bool native) const;

    // Normalised key: "\\?\" and "\\?\UNC\" removed, "/" as "\", no trailing "\", ASCII lower case.
    static std::string Key(std::string_view path);

private:
    std::string resolve(std::string_view path, bool native) const;
    std::optional<std::string> hostPath(const std::string& key, std::string_view original) const;
    const Node* find(const std::string& key) const;
    Node& ensureDir(std::string_view path);

    std::map<std::string, Node> nodes_;                // by Key
    std::map<std::string, std::string> drives_;        // "d:" -> host folder
    std::map<std::string, std::string> company_;       // by Key
    std::map<std::string, std::string> short_, long_;  // by Key of the other form
    std::map<std::string, uint32_t> failing_;          // by Key
    std::map<std::string, std::string> indirect_;
    std::string system32_, syswow64_, sysnative_;  // keys, empty when not redirected
};

}  // namespace vadrelo::winapi::fake
