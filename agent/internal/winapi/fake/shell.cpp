#include "winapi/fake/shell.hpp"

#include <mutex>

namespace vadrelo::winapi {
namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}

Elevation& installed() {
    static Elevation e{false, true};
    return e;
}

}  // namespace

Elevation IsElevated() {
    std::lock_guard<std::mutex> guard(lock());
    return installed();
}

namespace fake {

ScopedElevation::ScopedElevation(Elevation e) {
    std::lock_guard<std::mutex> guard(lock());
    previous_ = installed();
    installed() = e;
}

ScopedElevation::~ScopedElevation() {
    std::lock_guard<std::mutex> guard(lock());
    installed() = previous_;
}

}  // namespace fake
}  // namespace vadrelo::winapi
