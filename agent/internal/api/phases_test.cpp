#include "api/phases.hpp"

#include <gtest/gtest.h>

namespace vadrelo::api {
namespace {

using namespace std::chrono_literals;
using Clock = Phases::Clock;

TEST(Overrun, EachLimitCountsFromItsOwnPhase) {
    const Clock::time_point t0{};
    const TransportLimits limits{15s, 15s, 60s, 90s};
    auto at = [&](std::chrono::milliseconds d) { return std::optional<Clock::time_point>(t0 + d); };
    struct Case {
        const char* name;
        std::optional<Clock::time_point> handshake, ready, sent;
        bool headersDone;
        std::chrono::milliseconds now;
        const char* want;  // nullptr: within its limits
    } cases[] = {
        {"connecting", {}, {}, {}, false, 15s, nullptr},
        {"connecting too long", {}, {}, {}, false, 15001ms, "timeout while connecting to the server"},
        {"slow connect, handshake within its own limit", at(14s), {}, {}, false, 28s, nullptr},
        {"handshake too long", at(1s), {}, {}, false, 16001ms, "TLS handshake timeout"},
        {"sending a large upload", at(1s), at(2s), {}, false, 80s, nullptr},
        {"10 s handshake, answer 55 s after the request", at(0s), at(10s), at(11s), false, 66s, nullptr},
        {"slow upload, answer within its own limit", at(0s), at(1s), at(25s), false, 84s, nullptr},
        {"no answer headers", at(0s), at(1s), at(2s), false, 62001ms, "timeout awaiting response headers"},
        {"plain HTTP, no answer headers", {}, at(1s), at(1s), false, 61001ms, "timeout awaiting response headers"},
        {"headers came, body still arriving", at(0s), at(1s), at(2s), true, 85s, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Phases p;
        p.start = t0;
        p.handshake = c.handshake;
        p.ready = c.ready;
        p.sent = c.sent;
        p.headersDone = c.headersDone;
        EXPECT_STREQ(Overrun(p, t0 + c.now, limits), c.want);
    }
}

}  // namespace
}  // namespace vadrelo::api
