// Scripted transport and clock for the client's logic tests.
#pragma once

#include <chrono>
#include <deque>
#include <vector>

#include "api/client.hpp"

namespace vadrelo::api::testutil {

class FakeTransport : public Transport {
public:
    std::deque<Result<Reply>> script;
    std::vector<Request> requests;

    Result<Reply> Do(const Request& request, std::size_t readLimit) override {
        requests.push_back(request);
        if (script.empty()) return MakeError(KindNetwork, "script exhausted");
        Result<Reply> ex = script.front();
        script.pop_front();
        if (ex && ex->body.size() > readLimit) ex->body.resize(readLimit);
        return ex;
    }

    void answer(int status, std::string body = {}) { script.push_back(Reply{status, std::move(body)}); }
    void fail(std::string error, Kind kind = KindNetwork) { script.push_back(MakeError(kind, std::move(error))); }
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

}  // namespace vadrelo::api::testutil
