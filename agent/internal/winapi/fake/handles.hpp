// Open handles of a fake machine by kind ("registry key", "find", "device set", "disk", ...).
// Every fake operation that hands out a handle counts it here and uncounts it on close, so
// that a test can tell that a collector closed everything it opened.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace vadrelo::winapi::fake {

class OpenHandles {
public:
    OpenHandles() = default;
    // Machines are built and then moved into place before anything opens a handle.
    OpenHandles(OpenHandles&& other) noexcept : open_(other.Outstanding()) {}
    OpenHandles& operator=(OpenHandles&& other) noexcept {
        auto taken = other.Outstanding();
        std::lock_guard lock(mu_);
        open_ = std::move(taken);
        return *this;
    }

    void Opened(std::string_view kind) {
        std::lock_guard lock(mu_);
        ++open_[std::string(kind)];
    }
    void Closed(std::string_view kind) {
        std::lock_guard lock(mu_);
        auto it = open_.find(std::string(kind));
        if (it != open_.end() && --it->second == 0) open_.erase(it);
    }
    // Kinds with a handle still open, and how many: empty when nothing leaked.
    std::map<std::string, int> Outstanding() const {
        std::lock_guard lock(mu_);
        return open_;
    }

private:
    mutable std::mutex mu_;
    std::map<std::string, int> open_;
};

}  // namespace vadrelo::winapi::fake
