#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vadrelo::api {

struct Request {
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// Either an answer (any status) or the text of a transport failure: no connection,
// TLS, time-out, or a broken read.
struct Exchange {
    bool ok = false;
    std::string error;
    int status = 0;
    std::string body;
};

// One HTTP exchange; the client's retry and polling logic sits above it.
class Transport {
public:
    virtual ~Transport() = default;
    // Reads at most readLimit bytes of the body; the rest is discarded unread.
    virtual Exchange Do(const Request& request, std::size_t readLimit) = 0;
};

}  // namespace vadrelo::api
