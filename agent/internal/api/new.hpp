// Creating the service client: server address, pinned authority, TLS clock, transport.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "api/client.hpp"
#include "api/phases.hpp"
#include "api/trust.hpp"

namespace vadrelo::api {

struct Options {
    std::string Server;
    std::string PinnedCA;                               // DER certificates, concatenated
    std::chrono::system_clock::time_point BuildTime{};  // zero: no lower bound for the clock
    std::string UserAgent;
    std::string RootsFile;  // outside Windows: the PEM bundle standing in for the system roots
    WallClock Now;          // the wall clock of certificate checks; empty: the system's
    SleepFunc Sleep;        // the client's waits; empty: real ones
    TransportLimits Limits;
};

// The comma-separated base64 DER certificates of the build, as concatenated DER bytes.
Result<std::string> DecodePinnedCA(std::string_view text);

Result<Client> New(const Options& options);

}  // namespace vadrelo::api
