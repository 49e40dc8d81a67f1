#include "winapi/fake/browser.hpp"

#include <mutex>

namespace vadrelo::winapi {
namespace {

struct State {
    bool installed = false;
    bool opens = false;
    std::vector<std::string> opened;
};

std::mutex& lock() {
    static std::mutex m;
    return m;
}

State& state() {
    static State s;
    return s;
}

}  // namespace

bool OpenURL(std::string_view url) {
    std::lock_guard<std::mutex> guard(lock());
    State& s = state();
    if (!s.installed) return false;
    s.opened.emplace_back(url);
    return s.opens;
}

namespace fake {

ScopedBrowser::ScopedBrowser(bool opens) {
    std::lock_guard<std::mutex> guard(lock());
    state() = State{true, opens, {}};
}

ScopedBrowser::~ScopedBrowser() {
    std::lock_guard<std::mutex> guard(lock());
    state() = State{};
}

std::vector<std::string> ScopedBrowser::opened() const {
    std::lock_guard<std::mutex> guard(lock());
    return state().opened;
}

}  // namespace fake
}  // namespace vadrelo::winapi
