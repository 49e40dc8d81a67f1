/*
 * Carries out the service operations over an injected transport: opening a session, uploading a
 * gzipped document and polling for a report. They share call(), which resends after transport
 * errors and gateway statuses and hands back other replies, so each operation judges the remaining
 * statuses itself. CreateSession runs first in a normal run, because its code and token supply the
 * path and the Authorization header of the other two. The waits in call() and PollReport use the
 * same sleep function, and answers are parsed strictly by type before their values are used.
 */
#include "api/client.hpp"

#include <algorithm>
#include <thread>

#include "api/gzip.hpp"
#include "api/status_text.hpp"
#include "api/text.hpp"
#include "model/json_writer.hpp"
#include "parse/json.hpp"

namespace vadrelo::api {
namespace {

using parse::JSONValue;
using std::chrono::milliseconds;

// Indexed by attempt - 1 in call(), so it needs one entry fewer than the loop there has attempts;
// a higher loop bound without a new entry would read past the end.
constexpr milliseconds kRetryWaits[] = {milliseconds(2000), milliseconds(4000)};
constexpr milliseconds kDefaultPoll{2000};
constexpr milliseconds kMinPoll{500};
constexpr milliseconds kMaxPoll{30000};
constexpr milliseconds kDefaultPollLimit{300000};

const char kUnreadable[] = "the server sent an answer that cannot be read";

// A member that must be a string when present; false when it is of another type.
bool readText(const JSONValue& obj, const char* key, std::string& out) {
    const JSONValue* v = parse::JSONMember(&obj, key);
    // An absent or null member succeeds and leaves out as the caller set it, so the caller's
    // initial value is the default and required members need their own check afterwards.
    if (v == nullptr || v->IsNull()) return true;
    const auto s = parse::JSONString(v);
    if (!s) return false;
    out = std::string(*s);
    return true;
}

bool readInt64(const JSONValue& obj, const char* key, int64_t& out) {
    const JSONValue* v = parse::JSONMember(&obj, key);
    if (v == nullptr || v->IsNull()) return true;
    const auto n = parse::JSONInt64(v);
    if (!n) return false;
    out = *n;
    return true;
}

bool isObject(const std::unique_ptr<parse::JSONDocument>& doc) { return doc && doc->IsObject(); }

// Zero, negative and absent values give 2000 ms; 100 becomes 500 and 60000 becomes 30000. The
// upper bound also keeps a huge value from overflowing the time sum in PollReport.
milliseconds pollInterval(int64_t ms) {
    if (ms <= 0) return kDefaultPoll;
    return milliseconds(std::clamp<int64_t>(ms, kMinPoll.count(), kMaxPoll.count()));
}

// 429 and 500 are left out on purpose of the loop in call(): they come back as replies after one
// attempt.
bool retryStatus(int status) { return status == 502 || status == 503 || status == 504; }

std::string sessionPath(const Session& s, std::string_view tail) {
    return "/api/v1/sessions/" + PathEscape(s.Code) + std::string(tail);
}

}  // namespace

Client::Client(URL base, std::shared_ptr<Transport> transport, std::string userAgent, SleepFunc sleep, NowFunc now)
    : base_(std::move(base)),
      http_(std::move(transport)),
      userAgent_(std::move(userAgent)),
      sleep_(std::move(sleep)),
      now_(std::move(now)) {
    // Calling an empty std::function throws, and call() and PollReport invoke both without a
    // check.
    if (!sleep_) sleep_ = [](milliseconds d) { std::this_thread::sleep_for(d); };
    if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
}

Result<std::string> Client::endpoint(std::string_view path) const { return JoinURL(base_, path); }

Result<Reply> Client::call(std::string_view method, std::string_view path, std::string_view token,
                           std::string_view body, bool compressed) {
    Error last = MakeError(KindNetwork, "no attempt was made");
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Waiting before a repeat, not after a failure, means the third failure returns at once:
        // the waits add up to 6000 ms at most.
        if (attempt > 0) sleep_(kRetryWaits[attempt - 1]);

        Result<std::string> url = endpoint(path);
        if (!url) return url.error();
        Request req;
        req.method = std::string(method);
        req.url = url.value();
        req.headers.emplace_back("User-Agent", userAgent_);
        req.headers.emplace_back("Accept", "application/json");
        if (!body.empty()) {
            req.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
            if (compressed) req.headers.emplace_back("Content-Encoding", "gzip");
        }
        if (!token.empty()) req.headers.emplace_back("Authorization", "Bearer " + std::string(token));
        req.body = std::string(body);

        // The extra byte lets the size check below tell a body of exactly MaxBody, which is
        // accepted, from a longer one that the transport cut off.
        Result<Reply> ex = http_->Do(req, MaxBody + 1);
        if (!ex) {
            last = ex.error();
            // A wrong clock does not mend itself within the retry waits.
            if (last.kind == KindClock) return last;
            continue;
        }
        if (ex->body.size() > MaxBody) return MakeError(KindProtocol, "the answer of the server is too large");
        // These statuses become errors even on the third attempt, so callers don't meet them in a
        // Reply.
        if (retryStatus(ex->status)) {
            last = httpError(ex->status, ex->body);
            continue;
        }
        return std::move(ex).value();
    }
    return last;
}

Result<Session> Client::CreateSession(std::string_view version, std::string_view build, std::string_view locale,
                                      std::string_view osFamily) {
    std::string body;
    model::JSONWriter req(body, false);
    req.BeginObject();
    req.Key("agent");
    req.BeginObject();
    req.Key("build");
    req.String(build);
    req.Key("version");
    req.String(version);
    req.EndObject();
    req.Key("locale");
    req.String(locale);
    req.Key("os_family");
    req.String(osFamily);
    req.EndObject();

    Result<Reply> r = call("POST", "/api/v1/sessions", "", body, false);
    if (!r) return r.error();
    if (r->status != 200 && r->status != 201) return httpError(r->status, r->body);

    const auto answer = parse::ReadJSON(r->body);
    Session s;
    std::string reportURL;
    int64_t pollMs = 0;
    // isObject has to come first: the later operands dereference answer, which may be null.
    if (!isObject(answer) || !readText(*answer, "session_code", s.Code) || !readText(*answer, "token", s.Token) ||
        !readText(*answer, "report_url", reportURL) || !readInt64(*answer, "poll_interval_ms", pollMs))
        return MakeError(KindProtocol, kUnreadable);
    // Members missing from the answer are still empty here, and both checks refuse empty strings,
    // so absent and malformed values end in the same error.
    if (!validSessionCode(s.Code) || !validToken(s.Token))
        return MakeError(KindProtocol, "the server sent an incomplete session");
    s.PollInterval = pollInterval(pollMs);
    s.ReportURL = SafeReportURL(reportURL, base_.scheme);
    return s;
}

Status Client::UploadDiagnostics(const Session& session, std::string_view document) {
    // Packed once, ahead of the retries, so repeated attempts send identical bytes. If the server
    // stored the first one but its answer was lost, the repeat can get 409, which counts as
    // success below.
    Result<std::string> packed = Gzip(document);
    if (!packed) return packed.error();
    Result<Reply> r = call("POST", sessionPath(session, "/diagnostics"), session.Token, packed.value(), true);
    if (!r) return r.error();
    switch (r->status) {
    case 200:
    case 201:
    case 202:
    case 409:  // 409: the server already has it
        return {};
    default: return httpError(r->status, r->body);
    }
}

Result<model::Report> Client::PollReport(const Session& session, milliseconds limit,
                                         const std::function<void()>& progress) {
    if (limit <= milliseconds::zero()) limit = kDefaultPollLimit;
    // Fixed once for the whole poll. The retry waits inside call() use up this time too, but a
    // call under way is not cut short, and a ready report that arrives late is still returned.
    const auto deadline = now_() + limit;
    // Kept until the deadline and not cleared by a later "waiting" answer, so a run that times out
    // reports the last failure it met instead of KindTimeout.
    std::optional<Error> last;
    const std::string path = sessionPath(session, "/report");
    for (;;) {
        Result<Reply> r = call("GET", path, session.Token, "", false);
        if (!r) {
            last = r.error();
        } else if (r->status == 200) {
            const auto answer = parse::ReadJSON(r->body);
            std::string status;
            if (!isObject(answer) || !readText(*answer, "status", status)) return MakeError(KindProtocol, kUnreadable);
            // Read in place: a copy of a large report costs as much again.
            const JSONValue* report = parse::JSONMember(answer.get(), "report");
            if (report && report->IsNull()) report = nullptr;
            if (report && !report->IsObject()) return MakeError(KindProtocol, kUnreadable);
            if (status == "ready") {
                if (!report) return MakeError(KindProtocol, "the report is missing in the answer");
                return model::DecodeReport(*report);
            }
            if (status == "failed") return MakeError(KindReportFailed, "the server could not prepare the report");
            if (status != "waiting" && status != "processing") return MakeError(KindProtocol, "unknown report status");
        } else if (r->status == 401 || r->status == 403 || r->status == 404 || r->status == 410) {
            return httpError(r->status, r->body);
        } else {
            last = httpError(r->status, r->body);
        }

        // Stops when the next poll could not start before the deadline. With a 5000 ms limit and
        // 1000 ms interval, 4000 + 1000 is not below 5000, so the poll at 4 s is the last.
        if (!(now_() + session.PollInterval < deadline)) {
            if (last) return *last;
            return MakeError(KindTimeout, "the report was not ready in time");
        }
        if (progress) progress();
        sleep_(session.PollInterval);
    }
}

bool validSessionCode(std::string_view code) {
    if (code.empty() || code.size() > 32) return false;
    return std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

bool validToken(std::string_view token) {
    if (token.empty() || token.size() > MaxTokenLength) return false;
    // Bytes above 0x7F fail whether char is signed or not: as negative values they miss the lower
    // bound, as positive ones the upper.
    return std::all_of(token.begin(), token.end(), [](char c) { return c >= 0x21 && c <= 0x7E; });
}

Error httpError(int status, std::string_view body) {
    Error e;
    e.kind = KindHTTP;
    e.status = status;
    // The body may be empty or HTML; then no error object is found and the message falls back to
    // the reason phrase, which is itself empty for a status such as 599.
    const auto parsed = parse::ReadJSON(body);
    if (const JSONValue* err = parse::JSONMember(parsed.get(), "error"); err && err->IsObject()) {
        if (const auto code = parse::JSONString(parse::JSONMember(err, "code"))) e.code = clip(*code, 64);
        if (const auto message = parse::JSONString(parse::JSONMember(err, "message"))) e.message = clip(*message, 300);
    }
    if (e.message.empty()) e.message = std::string(StatusText(status));
    return e;
}

}  // namespace vadrelo::api
