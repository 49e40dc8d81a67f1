#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "api/error.hpp"

namespace vadrelo::api {

struct Request {
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// An answer of the server, whatever its status.
struct Reply {
    int status = 0;
    std::string body;
};

// One HTTP exchange; the client's retry and polling logic sits above it.
class Transport {
public:
    virtual ~Transport() = default;
    // Reads at most readLimit bytes of the body; the rest is discarded unread. A failure
    // (no connection, TLS, time-out, a broken read) is KindClock when the server's
    // certificate was outside its validity by our clock, else KindNetwork.
    virtual Result<Reply> Do(const Request& request, std::size_t readLimit) = 0;
};

}  // namespace vadrelo::api
