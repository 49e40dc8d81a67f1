// The time limits of one exchange, each counted from the start of its own phase: a slow
// handshake must not eat into the time the server has to answer.
#pragma once

#include <chrono>
#include <optional>

namespace vadrelo::api {

struct TransportLimits {
    std::chrono::milliseconds connect{15000};    // until the connection is open
    std::chrono::milliseconds handshake{15000};  // the TLS handshake
    std::chrono::milliseconds headers{60000};    // the answer's headers, after the request is sent
    std::chrono::milliseconds request{90000};    // the whole exchange
};

// When each phase of one exchange began; unset while it has not.
struct Phases {
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    std::optional<Clock::time_point> handshake;  // TLS began (the connection was open)
    std::optional<Clock::time_point> ready;      // connected, and over TLS if asked for
    std::optional<Clock::time_point> sent;       // the whole request went out
    bool headersDone = false;
};

// The time-out text of the phase that has run past its limit at now; nullptr while none has.
// Sending the request is bounded only by the limit of the whole exchange. The texts are
// constants, so curl's progress callback can ask without allocating.
const char* Overrun(const Phases& phases, Phases::Clock::time_point now, const TransportLimits& limits);

}  // namespace vadrelo::api
