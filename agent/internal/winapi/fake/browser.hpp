// The fake machine's browser: whether asking it to open an address succeeds, and the
// addresses it was asked to open. A machine's browser opens nothing unless a test says so.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace vadrelo::winapi::fake {

class Browser {
public:
    Browser() = default;
    explicit Browser(bool opens) : opens_(opens) {}
    // Machines are built and then moved into place before the program runs.
    Browser(Browser&& other) noexcept : opens_(other.opens_), opened_(other.Opened()) {}
    Browser& operator=(Browser&& other) noexcept {
        auto taken = other.Opened();
        std::lock_guard lock(mu_);
        opens_ = other.opens_;
        opened_ = std::move(taken);
        return *this;
    }

    // Records the address; true when the browser opens it.
    bool Open(std::string url) {
        std::lock_guard lock(mu_);
        opened_.push_back(std::move(url));
        return opens_;
    }
    std::vector<std::string> Opened() const {
        std::lock_guard lock(mu_);
        return opened_;
    }

private:
    mutable std::mutex mu_;
    bool opens_ = false;
    std::vector<std::string> opened_;
};

}  // namespace vadrelo::winapi::fake
