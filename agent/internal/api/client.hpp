// Client of the diagnostic service: one exchange helper with retries and the three
// operations of a run (session, upload, report poll).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "api/error.hpp"
#include "api/transport.hpp"
#include "api/url.hpp"
#include "model/report.hpp"

namespace vadrelo::api {

inline constexpr std::size_t MaxBody = 4194304;  // largest accepted answer body

struct Session {
    std::string Code;
    std::string Token;
    std::string ReportURL;  // empty when the server gave none that is safe to show
    std::chrono::milliseconds PollInterval{2000};
};

using SleepFunc = std::function<void(std::chrono::milliseconds)>;
using NowFunc = std::function<std::chrono::steady_clock::time_point()>;

class Client {
public:
    // Real sleep and clock unless given; tests drive retries and polling with fakes.
    Client(URL base, std::shared_ptr<Transport> transport, std::string userAgent, SleepFunc sleep = {},
           NowFunc now = {});

    Result<Session> CreateSession(std::string_view version, std::string_view build, std::string_view locale,
                                  std::string_view osFamily);
    Status UploadDiagnostics(const Session& session, std::string_view document);
    // A limit of 0 or less means 300 s; progress (may be empty) runs before every wait.
    Result<model::Report> PollReport(const Session& session, std::chrono::milliseconds limit,
                                     const std::function<void()>& progress);

    // At most three attempts; transport errors and 502/503/504 are retried after 2 s and 4 s.
    Result<Reply> call(std::string_view method, std::string_view path, std::string_view token, std::string_view body,
                       bool compressed);
    Result<std::string> endpoint(std::string_view path) const;

    const URL& base() const { return base_; }
    const std::string& userAgent() const { return userAgent_; }

private:
    URL base_;
    std::shared_ptr<Transport> http_;
    std::string userAgent_;
    SleepFunc sleep_;
    NowFunc now_;
};

bool validSessionCode(std::string_view code);

// The token goes verbatim into a header line: only visible ASCII, so that it cannot
// end the line or add one, and not longer than a header a server would take.
inline constexpr std::size_t MaxTokenLength = 4096;
bool validToken(std::string_view token);

// KindHTTP with the server's error code and message when the body carries them, else
// the standard reason phrase.
Error httpError(int status, std::string_view body);

}  // namespace vadrelo::api
