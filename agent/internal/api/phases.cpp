#include "api/phases.hpp"

namespace vadrelo::api {

std::optional<std::string> Overrun(const Phases& p, Phases::Clock::time_point now, const TransportLimits& limits) {
    if (p.headersDone) return std::nullopt;
    if (p.sent) {
        if (now - *p.sent > limits.headers) return std::string("timeout awaiting response headers");
        return std::nullopt;
    }
    if (p.ready) return std::nullopt;
    if (p.handshake) {
        if (now - *p.handshake > limits.handshake) return std::string("TLS handshake timeout");
        return std::nullopt;
    }
    if (now - p.start > limits.connect) return std::string("timeout while connecting to the server");
    return std::nullopt;
}

}  // namespace vadrelo::api
