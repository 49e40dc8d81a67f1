// The HTTP transport over libcurl with mbedTLS and the client's own certificate check.
#pragma once

#include <memory>
#include <string>

#include "api/error.hpp"
#include "api/phases.hpp"
#include "api/transport.hpp"
#include "api/trust.hpp"

namespace vadrelo::api {

struct TransportOptions {
    std::string host;                        // the server's host name, for the certificate check
    std::shared_ptr<const CertList> pinned;  // may be null
    WallClock clock;                         // validity clock of the certificate check
    std::string rootsFile;                   // stand-in for the system roots outside Windows
    std::string userAgent;
    TransportLimits limits;
};

Result<std::shared_ptr<Transport>> NewCurlTransport(TransportOptions options);

}  // namespace vadrelo::api
