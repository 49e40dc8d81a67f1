#include "api/phases.hpp"

namespace vadrelo::api {

const char* Overrun(const Phases& p, Phases::Clock::time_point now, const TransportLimits& limits) {
    if (p.headersDone) return nullptr;
    if (p.sent) {
        if (now - *p.sent > limits.headers) return "timeout awaiting response headers";
        return nullptr;
    }
    if (p.ready) return nullptr;
    if (p.handshake) {
        if (now - *p.handshake > limits.handshake) return "TLS handshake timeout";
        return nullptr;
    }
    if (now - p.start > limits.connect) return "timeout while connecting to the server";
    return nullptr;
}

}  // namespace vadrelo::api
