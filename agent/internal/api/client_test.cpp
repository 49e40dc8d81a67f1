/*
 * Checks the client against scripted answers and a fake clock, so retries and polling run without
 * a network or real waiting. Tests of the operations queue answers or failures in the order they
 * will be consumed, make the call, and then compare the result with the recorded requests and
 * sleeps. Table cases that talk to the transport build a new Fixture each time, so request counts
 * start from zero. Error texts are compared word for word, which makes the client's wording part
 * of what is pinned here.
 */
#include "api/client.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <nlohmann/json.hpp>

#include "api/fake_transport_test.hpp"

namespace vadrelo::api {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testutil::FakeClock;
using testutil::FakeTransport;
using testutil::header;

// The interval of 1000 lies inside the 500 to 30000 range, so it must come through unchanged.
const char kSession[] =
    R"({"session_code":"AB-12","token":"tok","report_url":"https://r.example/x","poll_interval_ms":1000})";
const char kReady[] = R"({"status":"ready","report":{"overall":"green","headline":"OK"}})";

// Members are initialised in declaration order, and client is built from http and clock, so it has
// to stay below them. The transport pointer is shared with the client, which lets a test queue
// answers and read requests after construction.
struct Fixture {
    std::shared_ptr<FakeTransport> http = std::make_shared<FakeTransport>();
    FakeClock clock;
    Client client;

    // The default address has a path and a trailing slash, so the URL checks also cover joining:
    // "/base/" and "/api/v1/sessions" must meet in a single slash.
    explicit Fixture(const char* server = "https://svc.example/base/")
        : client(ParseServer(server).value(), http, "vadrelo-agent/0.1.0 (legacy)", clock.sleeper(), clock.clock()) {}

    // Built by hand so that upload and poll tests need no CreateSession call first; requests.at(0)
    // is then already the request under test.
    Session session() {
        Session s;
        s.Code = "AB-12";
        s.Token = "tok";
        s.PollInterval = 1000ms;
        return s;
    }
};

std::string gunzip(const std::string& in) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib accept only a gzip wrapper, so a bare zlib or raw
    // deflate stream fails here.
    EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
    std::string out(1 << 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // Everything must unpack in this one call into the 64 KiB buffer. A larger document would not
    // reach Z_STREAM_END and would fail the expectation.
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// The two 503 answers differ in body to show that the status alone triggers the retry. The third
// attempt succeeds after 2000 + 4000 = 6000 ms of fake time.
TEST(Call, RetriesTwiceAfterServiceUnavailableThenSucceeds) {
    Fixture f;
    f.http->answer(503);
    f.http->answer(503, R"({"error":{"code":"busy","message":"later"}})");
    f.http->answer(200, kSession);
    auto s = f.client.CreateSession("0.1.0", "legacy", "cs", "11");
    ASSERT_TRUE(s.ok()) << s.error().Text();
    EXPECT_EQ(f.http->requests.size(), 3u);
    EXPECT_EQ(f.clock.sleeps, (std::vector<milliseconds>{2000ms, 4000ms}));
    EXPECT_EQ(f.clock.elapsed, 6000ms);
}

// Mixes a transport error with two gateway statuses. Only the third outcome is reported, and as
// its body is empty the text comes from the reason phrase.
TEST(Call, GivesUpAfterThreeAttemptsWithTheLastError) {
    Fixture f;
    f.http->fail("connection refused");
    f.http->answer(502);
    f.http->answer(504);
    auto r = f.client.call("GET", "/x", "", "", false);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, KindHTTP);
    EXPECT_EQ(r.error().Text(), "HTTP 504: Gateway Timeout");
    EXPECT_EQ(f.http->requests.size(), 3u);
}

TEST(Call, TransportErrors) {
    struct Case {
        const char* name;
        std::vector<std::string> failures;
        Kind kind;
        size_t attempts;
    } cases[] = {
        {"network retried", {"connect: refused", "connect: refused", "connect: refused"}, KindNetwork, 3},
        {"clock not retried", {"x509: the clock is wrong"}, KindClock, 1},
        // The kind decides, not the wording.
        {"validity wording without the kind is retried",
         {"x509: certificate has expired or is not yet valid", "x", "connect: refused"},
         KindNetwork,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // The kind is set independently of the wording, which is how the last case can carry a
        // certificate message and still be retried as a network error.
        for (const auto& e : c.failures) f.http->fail(e, c.kind);
        auto r = f.client.call("GET", "/x", "", "", false);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, c.kind);
        // The last queued failure is the last one consumed in each case, and call() must pass its
        // text on without adding to it.
        EXPECT_EQ(r.error().Text(), c.failures.back());
        EXPECT_EQ(f.http->requests.size(), c.attempts);
    }
}

TEST(Call, OversizedBodyIsProtocolErrorWithoutRetry) {
    Fixture f;
    // Any length above MaxBody is refused at once. Repeating the request would only fetch the same
    // large answer again, so one request is expected.
    f.http->answer(200, std::string(MaxBody + 10, 'x'));
    auto r = f.client.call("GET", "/x", "", "", false);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, KindProtocol);
    EXPECT_EQ(r.error().Text(), "the answer of the server is too large");
    EXPECT_EQ(f.http->requests.size(), 1u);

    // The boundary itself: exactly 4194304 bytes pass. The content need not be JSON, because
    // call() leaves parsing to the operations.
    Fixture g;
    g.http->answer(200, std::string(MaxBody, 'x'));
    EXPECT_TRUE(g.client.call("GET", "/x", "", "", false).ok());
}

// call() treats anything but 502, 503 and 504 as an answer, so 429 and 500 come back without a
// retry and a redirect is neither followed nor turned into an error.
TEST(Call, OtherStatusesAndRedirectsAreReturnedAsAnswers) {
    for (int status : {200, 301, 302, 400, 429, 500}) {
        SCOPED_TRACE(status);
        Fixture f;
        f.http->answer(status, "b");
        auto r = f.client.call("GET", "/x", "", "", false);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->status, status);
        EXPECT_EQ(f.http->requests.size(), 1u);
    }
}

TEST(CreateSession, SendsTheBodyAndHeaders) {
    Fixture f;
    f.http->answer(201, kSession);
    auto s = f.client.CreateSession("0.1.0", "legacy", "sk", "7");
    ASSERT_TRUE(s.ok()) << s.error().Text();
    const Request& req = f.http->requests.at(0);
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.url, "https://svc.example/base/api/v1/sessions");
    // Compared as a string, so member order and the absence of whitespace are pinned as well:
    // build before version inside agent, then locale, then os_family.
    EXPECT_EQ(req.body, R"({"agent":{"build":"legacy","version":"0.1.0"},"locale":"sk","os_family":"7"})");
    EXPECT_STREQ(header(req, "User-Agent"), "vadrelo-agent/0.1.0 (legacy)");
    EXPECT_STREQ(header(req, "Accept"), "application/json");
    EXPECT_STREQ(header(req, "Content-Type"), "application/json; charset=utf-8");
    // No token exists before the session does, and this body is sent uncompressed, so both headers
    // must be absent and not merely empty.
    EXPECT_EQ(header(req, "Authorization"), nullptr);
    EXPECT_EQ(header(req, "Content-Encoding"), nullptr);
    EXPECT_EQ(s->Code, "AB-12");
    EXPECT_EQ(s->Token, "tok");
    EXPECT_EQ(s->ReportURL, "https://r.example/x");
    EXPECT_EQ(s->PollInterval, 1000ms);
}

// The two extreme values are the limits of int64_t: they are still readable integers, so the
// largest is clamped to 30000 ms and the smallest falls back to 2000 ms. One that does not fit is
// refused as unreadable in BadAnswers.
TEST(CreateSession, PollIntervalIsClamped) {
    struct Case {
        const char* field;
        milliseconds want;
    } cases[] = {
        {R"(,"poll_interval_ms":100)", 500ms},
        {R"(,"poll_interval_ms":60000)", 30000ms},
        {"", 2000ms},
        {R"(,"poll_interval_ms":0)", 2000ms},
        {R"(,"poll_interval_ms":-7)", 2000ms},
        {R"(,"poll_interval_ms":1500)", 1500ms},
        {R"(,"poll_interval_ms":null)", 2000ms},
        {R"(,"poll_interval_ms":9223372036854775807)", 30000ms},
        {R"(,"poll_interval_ms":-9223372036854775808)", 2000ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Fixture f;
        // The field brings its own leading comma, so the empty case yields a valid answer without
        // the member.
        f.http->answer(200, std::string(R"({"session_code":"A","token":"t")") + c.field + "}");
        auto s = f.client.CreateSession("v", "b", "cs", "10");
        ASSERT_TRUE(s.ok()) << s.error().Text();
        EXPECT_EQ(s->PollInterval, c.want);
    }
}

// Wrong types and numbers that are no int64_t, such as 1.5, fail while reading; well-typed but
// unusable codes and tokens fail as an incomplete session. The escapes in the token cases are
// decoded by the JSON parser first, so validToken sees real CR, LF, NUL and DEL bytes. Status 202
// is good enough for an upload but not for a session.
TEST(CreateSession, BadAnswers) {
    struct Case {
        int status;
        const char* body;
        Kind kind;
        const char* text;
    } cases[] = {
        {200, "not json", KindProtocol, "the server sent an answer that cannot be read"},
        {200, "[1,2]", KindProtocol, "the server sent an answer that cannot be read"},
        {200, R"({"session_code":7,"token":"t"})", KindProtocol, "the server sent an answer that cannot be read"},
        {200, R"({"session_code":"A","token":"t","poll_interval_ms":1.5})", KindProtocol,
         "the server sent an answer that cannot be read"},
        {200, R"({"session_code":"A","token":"t","poll_interval_ms":18446744073709551615})", KindProtocol,
         "the server sent an answer that cannot be read"},
        {200, R"({"session_code":"A_B","token":"t"})", KindProtocol, "the server sent an incomplete session"},
        {200, R"({"session_code":"","token":"t"})", KindProtocol, "the server sent an incomplete session"},
        {200, R"({"session_code":"A","token":""})", KindProtocol, "the server sent an incomplete session"},
        {200, R"({"session_code":"A","token":"t\r\nX-Injected: 1"})", KindProtocol,
         "the server sent an incomplete session"},
        {200, R"({"session_code":"A","token":"t\u0000u"})", KindProtocol, "the server sent an incomplete session"},
        {200, R"({"session_code":"A","token":"t u"})", KindProtocol, "the server sent an incomplete session"},
        {200, R"({"session_code":"A","token":"t\u007f"})", KindProtocol, "the server sent an incomplete session"},
        {200, R"({"session_code":"A","token":"tök"})", KindProtocol, "the server sent an incomplete session"},
        {429, R"({"error":{"code":"machine_limit","message":"too many checks today"}})", KindHTTP,
         "HTTP 429 (machine_limit): too many checks today"},
        {202, "", KindHTTP, "HTTP 202: Accepted"},
        {302, "", KindHTTP, "HTTP 302: Found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Fixture f;
        f.http->answer(c.status, c.body);
        auto s = f.client.CreateSession("v", "b", "cs", "10");
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, c.kind);
        EXPECT_EQ(s.error().Text(), c.text);
    }
}

// A rejected link must not cost the session: the call succeeds with an empty ReportURL. Plain http
// is kept only where the server itself is reached over http, and outer spaces are trimmed while an
// inner one rejects the link.
TEST(CreateSession, UnsafeReportURLIsDropped) {
    struct Case {
        const char* server;
        const char* url;
        const char* want;
    } cases[] = {
        {"https://svc.example", "https://r.example/a b", ""},
        {"https://svc.example", "http://r.example/a", ""},
        {"http://svc.example", "http://r.example/a", "http://r.example/a"},
        {"https://svc.example", "  https://r.example/ok  ", "https://r.example/ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Fixture f(c.server);
        nlohmann::json answer = {{"session_code", "A"}, {"token", "t"}, {"report_url", c.url}};
        f.http->answer(200, answer.dump());
        auto s = f.client.CreateSession("v", "b", "cs", "10");
        ASSERT_TRUE(s.ok()) << s.error().Text();
        EXPECT_EQ(s->ReportURL, c.want);
    }
}

// Lengths 32 and 33 sit on either side of the limit. The slash and the dot matter because the code
// becomes part of a request path.
TEST(ValidSessionCode, Table) {
    struct Case {
        std::string code;
        bool want;
    } cases[] = {
        {"Ab-12-xY", true},
        {"a", true},
        {std::string(32, 'a'), true},
        {std::string(33, 'a'), false},
        {"", false},
        {"A_B", false},
        {"A B", false},
        {"Ä", false},
        {"a/b", false},
        {"a.b", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(validSessionCode(c.code), c.want);
    }
}

// The case with an embedded NUL passes its length explicitly; built from the bare literal, the
// string would end at the NUL and become the valid token "a".
TEST(ValidToken, Table) {
    struct Case {
        std::string token;
        bool want;
    } cases[] = {
        {"eyJhbGciOi.J9-_~!", true},
        {std::string(MaxTokenLength, 'a'), true},
        {std::string(MaxTokenLength + 1, 'a'), false},
        {"", false},
        {"a\rb", false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
        {"a\tb", false},
        {"a b", false},
        {"a\x7f", false},
        {"\xc3\xa4", false},
    };
    for (const auto& c : cases) {
        // The token is cut to 40 characters and printed in escaped form, so that control bytes
        // stay readable and the 4096-character cases do not flood the output.
        SCOPED_TRACE(::testing::PrintToString(c.token.substr(0, 40)));
        EXPECT_EQ(validToken(c.token), c.want);
    }
}

// Punctuation that would be escaped in a URL must reach the header unchanged, since the token is
// compared by the server as it was issued.
TEST(CreateSession, TheTokenIsSentAsGiven) {
    Fixture f;
    f.http->answer(200, R"({"session_code":"A","token":"Zx9.~-_!#"})");
    auto s = f.client.CreateSession("v", "b", "cs", "10");
    ASSERT_TRUE(s.ok()) << s.error().Text();
    f.http->answer(202);
    ASSERT_TRUE(f.client.UploadDiagnostics(s.value(), "{}").ok());
    // The session request is recorded first, so the upload is the last entry.
    EXPECT_STREQ(header(f.http->requests.back(), "Authorization"), "Bearer Zx9.~-_!#");
}

// 409 stands beside the success codes because a repeated upload may find its document already
// stored.
TEST(UploadDiagnostics, SendsGzipWithTokenAndAcceptsConflict) {
    for (int status : {200, 201, 202, 409}) {
        SCOPED_TRACE(status);
        Fixture f;
        f.http->answer(status);
        Session s = f.session();
        auto r = f.client.UploadDiagnostics(s, R"({"schema_version":1})");
        ASSERT_TRUE(r.ok()) << r.error().Text();
        const Request& req = f.http->requests.at(0);
        EXPECT_EQ(req.method, "POST");
        EXPECT_EQ(req.url, "https://svc.example/base/api/v1/sessions/AB-12/diagnostics");
        EXPECT_STREQ(header(req, "Authorization"), "Bearer tok");
        EXPECT_STREQ(header(req, "Content-Encoding"), "gzip");
        EXPECT_STREQ(header(req, "Content-Type"), "application/json; charset=utf-8");
        // The unpacked text is compared, not the packed bytes, which may differ between zlib
        // builds and compression levels.
        EXPECT_EQ(gunzip(req.body), R"({"schema_version":1})");
    }
}

// 413 is returned after one attempt with the server's own words; the spaces around code and
// message must be gone from the text.
TEST(UploadDiagnostics, OtherStatusesAreHTTPErrors) {
    Fixture f;
    f.http->answer(413, R"({"error":{"code":" too_large ","message":"  the document is too large "}})");
    auto r = f.client.UploadDiagnostics(f.session(), "{}");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, KindHTTP);
    EXPECT_EQ(r.error().Text(), "HTTP 413 (too_large): the document is too large");
}

// Clipping counts characters, not bytes: 299 letters and one two-byte character make 300, so the
// second such character is dropped whole and the result is 301 bytes long. The code is cut from 70
// to 64. An error member that is no object is ignored, and 599 has no reason phrase, so its
// message stays empty.
TEST(HttpError, CodeAndMessage) {
    struct Case {
        int status;
        std::string body;
        std::string code, message;
    } cases[] = {
        {404, "", "", "Not Found"},
        {500, "<html>", "", "Internal Server Error"},
        {400, R"({"error":{"code":"bad"}})", "bad", "Bad Request"},
        {418, R"({"error":"x"})", "", "I'm a teapot"},
        {599, "", "", ""},
        {400, R"({"error":{"code":")" + std::string(70, 'c') + R"(","message":")" + std::string(310, 'm') + "\"}}",
         std::string(64, 'c'), std::string(300, 'm')},
        {400, R"({"error":{"code":"x","message":")" + std::string(299, 'm') + "\xc5\xa1\xc5\xa1\"}}", "x",
         std::string(299, 'm') + "\xc5\xa1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Error e = httpError(c.status, c.body);
        EXPECT_EQ(e.kind, KindHTTP);
        EXPECT_EQ(e.status, c.status);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.message, c.message);
    }
}

// Three polls have two waits between them, and progress runs once before each. The limit of 0
// selects the 300 s default, far beyond the 2 s used here. A null report beside "processing" must
// count as absent, not as malformed.
TEST(PollReport, PollsUntilReady) {
    Fixture f;
    f.http->answer(200, R"({"status":"waiting"})");
    f.http->answer(200, R"({"status":"processing","report":null})");
    f.http->answer(200, kReady);
    int dots = 0;
    auto r = f.client.PollReport(f.session(), 0ms, [&] { ++dots; });
    ASSERT_TRUE(r.ok()) << r.error().Text();
    EXPECT_EQ(r->Overall, "green");
    EXPECT_EQ(r->Headline, "OK");
    EXPECT_EQ(dots, 2);
    EXPECT_EQ(f.clock.sleeps, (std::vector<milliseconds>{1000ms, 1000ms}));
    const Request& req = f.http->requests.at(0);
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.url, "https://svc.example/base/api/v1/sessions/AB-12/report");
    EXPECT_STREQ(header(req, "Authorization"), "Bearer tok");
    // A GET has an empty body, so call() adds no Content-Type.
    EXPECT_EQ(header(req, "Content-Type"), nullptr);
}

// Each of these ends the poll on the first answer. A missing status is read as an empty string and
// so counts as unknown, while a status of the wrong type is unreadable. The deeply nested report
// must be refused as unreadable instead of exhausting the stack.
TEST(PollReport, Outcomes) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        Kind kind;
        const char* text;
    } cases[] = {
        {"failed", 200, R"({"status":"failed"})", KindReportFailed, "the server could not prepare the report"},
        {"unknown", 200, R"({"status":"done"})", KindProtocol, "unknown report status"},
        {"missing", 200, R"({"status":"ready"})", KindProtocol, "the report is missing in the answer"},
        {"not json", 200, R"({"status":)", KindProtocol, "the server sent an answer that cannot be read"},
        {"no status", 200, R"({"report":{}})", KindProtocol, "unknown report status"},
        {"status not text", 200, R"({"status":1})", KindProtocol, "the server sent an answer that cannot be read"},
        {"report text", 200, R"({"status":"ready","report":"x"})", KindProtocol,
         "the server sent an answer that cannot be read"},
        {"gone", 410, "", KindHTTP, "HTTP 410: Gone"},
        {"unauthorized", 401, R"({"error":{"code":"token","message":"bad token"}})", KindHTTP,
         "HTTP 401 (token): bad token"},
        {"report nested 50000 levels", 200,
         R"({"status":"ready","report":{"sections":)" + std::string(50000, '[') + std::string(50000, ']') + "}}",
         KindProtocol, "the server sent an answer that cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.http->answer(c.status, c.body);
        auto r = f.client.PollReport(f.session(), 0ms, nullptr);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, c.kind);
        EXPECT_EQ(r.error().Text(), c.text);
        EXPECT_EQ(f.http->requests.size(), 1u);
    }
}

// One bad byte or escaped lone surrogate costs only that character, in the report and in
// the session answer alike.
TEST(PollReport, InvalidTextIsDecodedLeniently) {
    Fixture f;
    f.http->answer(200,
                   "{\"status\":\"ready\",\"report\":{\"overall\":\"green\",\"headline\":\"Disk \xFF OK\","
                   "\"summary\":\"a\\ud800b\"}}");
    auto r = f.client.PollReport(f.session(), 0ms, nullptr);
    ASSERT_TRUE(r.ok()) << r.error().Text();
    EXPECT_EQ(r->Overall, "green");
    // EF BF BD is U+FFFD in UTF-8, the replacement character that takes the place of the bad byte.
    EXPECT_EQ(r->Headline, "Disk \xEF\xBF\xBD OK");
    // The literal is split because b is a hex digit: written together, "\xBDb" would be read as
    // one longer escape.
    EXPECT_EQ(r->Summary,
              "a\xEF\xBF\xBD"
              "b");

    Fixture g;
    // C3 opens a two-byte sequence, yet the next byte is the closing quote. The decoder must not
    // swallow it, or the string and the whole answer would be lost.
    g.http->answer(200, "{\"session_code\":\"AB-12\",\"token\":\"tok\",\"report_url\":\"https://r.example/\xC3\"}");
    auto s = g.client.CreateSession("v", "b", "cs", "10");
    ASSERT_TRUE(s.ok()) << s.error().Text();
    EXPECT_EQ(s->Code, "AB-12");
}

TEST(PollReport, TimesOutAtTheDeadline) {
    Fixture f;
    // More answers than the poll should use, so polling past the deadline shows up as a wrong
    // request count.
    for (int i = 0; i < 20; ++i) f.http->answer(200, R"({"status":"processing"})");
    int dots = 0;
    auto r = f.client.PollReport(f.session(), 5000ms, [&] { ++dots; });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, KindTimeout);
    EXPECT_EQ(r.error().Text(), "the report was not ready in time");
    // Polls at 0..4 s; at 4 s the next interval would reach the deadline.
    EXPECT_EQ(f.http->requests.size(), 5u);
    // One fewer than the requests: after the fifth poll the deadline check returns before progress
    // is called.
    EXPECT_EQ(dots, 4);
}

// A 500 is not retried inside call(), but PollReport remembers it and polls again, and the later
// report wins over the remembered error.
TEST(PollReport, KeepsTheLastErrorAndPollsOn) {
    Fixture f;
    f.http->answer(500);
    f.http->answer(200, kReady);
    auto r = f.client.PollReport(f.session(), 0ms, nullptr);
    ASSERT_TRUE(r.ok()) << r.error().Text();

    Fixture g;
    for (int i = 0; i < 40; ++i) g.http->fail("connect: connection refused");
    // The first poll alone spends three attempts and 6000 ms of retry waits, past the 3000 ms
    // limit. The deadline check then returns the remembered network error, not KindTimeout.
    auto e = g.client.PollReport(g.session(), 3000ms, nullptr);
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.error().kind, KindNetwork);
    EXPECT_EQ(e.error().Text(), "connect: connection refused");
}

// Trailing slashes, the query and the fragment of the configured address must not reach the
// request URL, and the brackets of an IPv6 host must survive.
TEST(Endpoint, JoinsTheBasePath) {
    struct Case {
        const char* server;
        const char* want;
    } cases[] = {
        {"http://127.0.0.1:8000", "http://127.0.0.1:8000/api/v1/sessions"},
        {"https://svc.example/base//?q=1#f", "https://svc.example/base/api/v1/sessions"},
        {"https://[::1]:9/", "https://[::1]:9/api/v1/sessions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        auto base = ParseServer(c.server);
        ASSERT_TRUE(base.ok()) << base.error().Text();
        // Without sleep and clock arguments the constructor installs the real ones; endpoint()
        // uses neither, so the test does not wait.
        Client client(base.value(), std::make_shared<FakeTransport>(), "ua");
        auto url = client.endpoint("/api/v1/sessions");
        ASSERT_TRUE(url.ok());
        EXPECT_EQ(url.value(), c.want);
    }
}

}  // namespace
}  // namespace vadrelo::api
