// The physical-drive operations over the installed fake machine.
#include "winapi/fake/storage.hpp"

#include <algorithm>
#include <cctype>

#include "winapi/fake/install.hpp"

namespace vadrelo::winapi {
namespace fake {
namespace {

// The drive number of "\\.\PhysicalDriveN", or -1.
int driveNumber(const std::string& path) {
    // The path of drive 0 without its last character is the prefix, which keeps the path format
    // defined in physicalDrivePath alone.
    const std::string prefix = physicalDrivePath(0).substr(0, physicalDrivePath(0).size() - 1);
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return -1;
    int n = 0;
    for (size_t i = prefix.size(); i < path.size(); ++i) {
        // The bound is tested before the multiplication, so n reaches at most 100000 * 10 + 9 =
        // 1000009 and cannot overflow an int.
        if (!std::isdigit(static_cast<unsigned char>(path[i])) || n > 100000) return -1;
        n = n * 10 + (path[i] - '0');
    }
    return n;
}

}  // namespace

uint32_t controlSelector(uint32_t code, std::span<const uint8_t> in) {
    if (code == IoctlStorageQueryProperty && in.size() >= 4)
        return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
    // Byte 10 holds the command and byte 4 the features, so 0xB0 and 0xD0 give 0xB0D0. Shorter
    // input falls through to 0.
    if ((code == SmartRcvDriveData || code == SmartSendDriveCommand) && in.size() >= 11)
        return uint32_t(in[10]) << 8 | in[4];
    return 0;
}

base::Result<storageimpl::Handle> Storage::open(const std::string& path, uint32_t access) {
    const int n = driveNumber(path);
    auto it = drives.find(n);
    // A malformed path and an unknown drive fail alike.
    if (n < 0 || it == drives.end()) return SystemError(ErrorFileNotFound);
    if (it->second.openError != 0) return SystemError(it->second.openError);
    // Applies only to opens asking for more than query access; with the default of 5 a drive
    // refuses those until a test sets 0.
    if (access != AccessQueryOnly && it->second.smartOpenError != 0) return SystemError(it->second.smartOpenError);
    std::lock_guard lock(mu_);
    const storageimpl::Handle h = next_++;
    open_[h] = n;
    Installed().handles.Opened("disk");
    return h;
}

base::Result<size_t> Storage::ioctl(storageimpl::Handle h, uint32_t code, std::span<const uint8_t> in,
                                    std::span<uint8_t> out) {
    int n = 0;
    {
        std::lock_guard lock(mu_);
        auto it = open_.find(h);
        if (it == open_.end()) return SystemError(ErrorInvalidHandle);
        n = it->second;
        // Logged before the answer is looked up, so refused and hanging controls appear in Sent
        // too.
        sent_.push_back({n, code, std::vector<uint8_t>(in.begin(), in.end()), out.size()});
    }
    const FakeDrive& d = drives.at(n);
    if (d.wait) {
        // Runs with mu_ released, so a hanging drive doesn't block other handles or Sent. The
        // local copy keeps the callable alive during the call.
        const auto wait = d.wait;
        wait();
    }
    auto a = d.answers.find({code, controlSelector(code, in)});
    if (a == d.answers.end()) return SystemError(ErrorInvalidFunction);
    if (a->second.error != 0) return SystemError(a->second.error);
    // A short output buffer gets a truncated answer and still counts as success.
    const size_t count = std::min(a->second.bytes.size(), out.size());
    std::copy_n(a->second.bytes.begin(), count, out.begin());
    return count;
}

bool Storage::close(storageimpl::Handle h) {
    std::lock_guard lock(mu_);
    // An unknown or already closed handle returns false and leaves the "disk" count alone.
    if (open_.erase(h) == 0) return false;
    Installed().handles.Closed("disk");
    return true;
}

}  // namespace fake

namespace storageimpl {

base::Result<Handle> open(const std::string& path, uint32_t access) {
    return fake::Installed().storage.open(path, access);
}

base::Result<size_t> ioctl(Handle h, uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out) {
    return fake::Installed().storage.ioctl(h, code, in, out);
}

void close(Handle h) { (void)fake::Installed().storage.close(h); }

}  // namespace storageimpl

}  // namespace vadrelo::winapi
