// The bounded walk that sums a folder tree: iterative, so deep trees cost no stack, and
// with limits on the pending folders and their paths' bytes, so memory stays bounded
// whatever the tree.
#include <limits>

#include "collect/disks.hpp"
#include "parse/unicode.hpp"
#include "winapi/files.hpp"

namespace vadrelo::collect {
namespace {

// Data kept only in cloud or archive storage: reading the size must not fetch it.
constexpr uint32_t kRemoteDataMask = 0x1000 | 0x40000 | 0x400000;

}  // namespace

walkResult walkTree(const std::string& root, Clock::time_point deadline,
                    const std::unordered_set<std::string>& excluded, const walkOptions& opts) {
    walkResult r;
    std::vector<std::string> pending{root};
    int64_t pendingBytes = static_cast<int64_t>(root.size());
    r.peakPendingBytes = pendingBytes;
    unsigned seen = 0;
    bool stop = false;  // the deadline passed: no further entry is looked at
    bool first = true;
    while (!pending.empty() && !r.truncated) {
        const std::string dir = std::move(pending.back());
        pending.pop_back();
        pendingBytes -= static_cast<int64_t>(dir.size());
        const auto err = winapi::ReadDir(dir, [&](const winapi::DirEntry& entry) {
            if (++seen % ClockEvery == 0 && opts.now() > deadline) {
                r.truncated = stop = true;
                return false;
            }
            if (entry.Attrs & winapi::FileAttributeReparsePoint) return true;
            if (entry.IsDir()) {
                std::string path = dir + "\\" + entry.Name;
                if (excluded.count(parse::unicode::Lower(path)) != 0) return true;
                if (pending.size() >= opts.maxPending ||
                    pendingBytes + static_cast<int64_t>(path.size()) > opts.maxPendingPathBytes) {
                    r.truncated = true;
                    return true;
                }
                pendingBytes += static_cast<int64_t>(path.size());
                if (pendingBytes > r.peakPendingBytes) r.peakPendingBytes = pendingBytes;
                pending.push_back(std::move(path));
                return true;
            }
            if (entry.Attrs & kRemoteDataMask) return true;
            if (entry.Size > 0)
                r.bytes = entry.Size > std::numeric_limits<int64_t>::max() - r.bytes
                              ? std::numeric_limits<int64_t>::max()
                              : r.bytes + entry.Size;
            r.files += 1;
            return true;
        });
        if (!err.ok() && !stop) {
            if (first) {
                r.rootError = true;
                r.rootFailure = err.error();
                return r;
            }
            r.denied = true;
        }
        first = false;
    }
    return r;
}

}  // namespace vadrelo::collect
