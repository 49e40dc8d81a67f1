// Physical drives of a fake machine with canned answers per device control, and the shell
// facts that go with the volumes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "winapi/storage.hpp"
#include "winapi/volume.hpp"

namespace vadrelo::winapi::fake {

inline constexpr uint32_t ErrorInvalidFunction = 1;

// What one device control answers: the bytes, or a Windows error.
struct ControlAnswer {
    std::vector<uint8_t> bytes;
    uint32_t error = 0;
};

// Tells apart requests that share a control code: the property id of a property query,
// command << 8 | features of an ATA command, 0 for the rest.
uint32_t controlSelector(uint32_t code, std::span<const uint8_t> in);

struct FakeDrive {
    uint32_t openError = 0;       // opening fails with this error
    uint32_t smartOpenError = 5;  // read-write opening fails (access denied) unless 0
    std::map<std::pair<uint32_t, uint32_t>, ControlAnswer> answers;  // by code and selector; missing: error 1
    // Called before every device control answers, on the caller's thread: a test blocks in
    // it for a drive that hangs until the test lets it go. It must own what it uses.
    std::function<void()> wait;

    FakeDrive& Answer(uint32_t code, uint32_t selector, std::vector<uint8_t> bytes) {
        answers[{code, selector}] = ControlAnswer{std::move(bytes), 0};
        return *this;
    }
    FakeDrive& Refuse(uint32_t code, uint32_t selector, uint32_t error) {
        answers[{code, selector}] = ControlAnswer{{}, error};
        return *this;
    }
};

// A device control as it was sent.
struct SentControl {
    int drive = 0;
    uint32_t code = 0;
    std::vector<uint8_t> in;
    size_t outSize = 0;
};

class Storage {
public:
    std::map<int, FakeDrive> drives;           // by physical drive number
    bool recycleBinQueryMissing = false;       // shell32 without SHQueryRecycleBinW
    std::optional<std::string> tempDirectory;  // absent: from TMP, TEMP, USERPROFILE, windows dir

    Storage() = default;
    Storage(Storage&& o) noexcept
        : drives(std::move(o.drives)),
          recycleBinQueryMissing(o.recycleBinQueryMissing),
          tempDirectory(std::move(o.tempDirectory)) {}
    Storage& operator=(Storage&& o) noexcept {
        drives = std::move(o.drives);
        recycleBinQueryMissing = o.recycleBinQueryMissing;
        tempDirectory = std::move(o.tempDirectory);
        return *this;
    }

    // Every device control sent so far.
    std::vector<SentControl> Sent() const {
        std::lock_guard lock(mu_);
        return sent_;
    }

    // For the fake operations.
    base::Result<storageimpl::Handle> open(const std::string& path, uint32_t access);
    base::Result<size_t> ioctl(storageimpl::Handle h, uint32_t code, std::span<const uint8_t> in,
                               std::span<uint8_t> out);
    bool close(storageimpl::Handle h);

private:
    mutable std::mutex mu_;
    std::map<storageimpl::Handle, int> open_;  // handle -> drive number
    storageimpl::Handle next_ = 0x100;
    std::vector<SentControl> sent_;
};

}  // namespace vadrelo::winapi::fake
