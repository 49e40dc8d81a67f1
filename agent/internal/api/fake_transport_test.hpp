// Scripted transport and clock for the client's logic tests.
#pragma once

#include <chrono>
#include <deque>
#include <vector>

#include "api/client.hpp"

namespace vadrelo::api::testing {

class FakeTransport : public Transport {
public:
    std::deque<Exchange> script;
    std::vector<Request> requests;

    Exchange Do(const Request& request, std::size_t readLimit) override {
        requests.push_back(request);
        if (script.empty()) return Exchange{false, "script exhausted", 0, {}};
        Exchange ex = script.front();
        script.pop_front();
        if (ex.body.size() > readLimit) ex.body.resize(readLimit);
        return ex;
    }

    void answer(int status, std::string body = {}) { script.push_back(Exchange{true, {}, status, std::move(body)}); }
    void fail(std::string error) { script.push_back(Exchange{false, std::move(error), 0, {}}); }
};

// Time moves only when the client sleeps.
struct FakeClock {
    std::chrono::steady_clock::time_point start{};
    std::chrono::milliseconds elapsed{0};
    std::vector<std::chrono::milliseconds> sleeps;

    SleepFunc sleeper() {
        return [this](std::chrono::milliseconds d) {
            sleeps.push_back(d);
            elapsed += d;
        };
    }
    NowFunc clock() {
        return [this] { return start + elapsed; };
    }
};

inline const char* header(const Request& r, const std::string& name) {
    for (const auto& [k, v] : r.headers)
        if (k == name) return v.c_str();
    return nullptr;
}

}  // namespace vadrelo::api::testing
