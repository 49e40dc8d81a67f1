#pragma once

#include <string>

#include "base/result.hpp"

namespace vadrelo::api {

// The kind decides which message the user sees; the text is only a technical detail.
enum Kind {
    KindNetwork = 0,
    KindClock = 1,
    KindHTTP = 2,
    KindProtocol = 3,
    KindReportFailed = 4,
    KindTimeout = 5,
};

// Why the certificate checks refused a server, where the checks themselves must tell the
// causes apart; the user sees only the kind.
enum class TrustFault { None, UnknownAuthority };

struct Error {
    Kind kind = KindNetwork;
    int status = 0;
    std::string code;
    std::string message;
    TrustFault trust = TrustFault::None;

    std::string Text() const;
};

Error MakeError(Kind kind, std::string message);

template <class T>
using Result = base::Result<T, Error>;
using Status = base::Status<Error>;

}  // namespace vadrelo::api
