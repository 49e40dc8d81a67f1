// What the server sends: certificates (the roots file, the chain, the names an address is
// checked against), error bodies, and the session and poll answers. Verification ends in a
// verdict whose text is valid UTF-8; an error keeps its status and clipped UTF-8 texts; a
// session the client accepts has a code and token fit for a URL path and a header line and a
// poll interval within its range; polling ends.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/certs.hpp"
#include "api/client.hpp"
#include "api/status_text.hpp"
#include "api/trust.hpp"
#include "check.hpp"
#include "input.hpp"

namespace {

namespace api = vadrelo::api;
using std::chrono::milliseconds;
using vadrelo::fuzz::expectUTF8;
using vadrelo::fuzz::fail;

// A piece of up to 64 KiB: certificates do not fit in Input::piece's 255 bytes.
std::string_view blob(vadrelo::fuzz::Input& in) {
    const size_t want = in.number(2);
    std::string_view rest = in.rest();
    const std::string_view out = rest.substr(0, want);
    rest.remove_prefix(out.size());
    in = vadrelo::fuzz::Input(reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
    return out;
}

size_t codePoints(std::string_view s) {
    size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

void checkError(std::string_view what, const api::Error& e) {
    if (!vadrelo::fuzz::validUTF8(e.Text())) fail(std::string(what) + ": an error text that is not UTF-8", e.Text());
}

// Answers every request with the next of the given replies, the last one again once they run out.
class Replies : public api::Transport {
public:
    explicit Replies(std::vector<api::Reply> replies) : replies_(std::move(replies)) {}
    api::Result<api::Reply> Do(const api::Request&, std::size_t) override {
        if (++calls > 200) fail("the client asked more than 200 times");
        if (replies_.empty()) return api::MakeError(api::KindNetwork, "no answer");
        const size_t i = next_ < replies_.size() ? next_++ : replies_.size() - 1;
        return replies_[i];
    }
    int calls = 0;

private:
    std::vector<api::Reply> replies_;
    size_t next_ = 0;
};

void checkCertificates(vadrelo::fuzz::Input& in, uint8_t flags) {
    // The host as the client has it: from a server address that ParseServer accepted. Its
    // percent escapes are decoded, so it can hold bytes that are not UTF-8 ("caf%C3.cz"), which
    // the error texts then repeat; such a host is no name any resolver finds, so it is left out.
    const auto server = api::ParseServer("https://" + std::string(in.piece()));
    const std::string host = server && vadrelo::fuzz::validUTF8(server->host) ? server->host : "127.0.0.1";
    const std::string_view roots = blob(in);
    const std::string_view leaf = blob(in);
    const std::string_view intermediate = blob(in);

    api::CertList trusted;
    const bool rootsRead = trusted.AddConcatenatedDER(roots).ok();
    if (rootsRead && !roots.empty() && trusted.empty()) fail("AddConcatenatedDER: read, but no certificate");
    api::CertList chain;
    if (!chain.AddDER(leaf).ok()) return;
    if (flags & 1) (void)chain.AddDER(intermediate);
    // A time within the usual validity of the fixtures, or now.
    std::optional<std::chrono::system_clock::time_point> at;
    if (flags & 2) at = std::chrono::system_clock::time_point(std::chrono::seconds(1800000000));
    const api::Status verdict = api::VerifyWithRoots(chain, trusted, host, at);
    if (!verdict.ok()) checkError("VerifyWithRoots", verdict.error());
}

void checkHTTPError(int status, std::string_view body) {
    const api::Error e = api::httpError(status, body);
    if (e.kind != api::KindHTTP || e.status != status) fail("httpError: not the HTTP error of the status");
    checkError("httpError", e);
    if (e.message.empty() && !api::StatusText(status).empty()) fail("httpError: no message for a known status");
    if (codePoints(e.message) > 300 || codePoints(e.code) > 64) fail("httpError: texts not clipped", e.message);
}

void checkSession(int status, std::string_view answer, int pollStatus, std::string_view pollAnswer, uint8_t flags) {
    auto clock = std::make_shared<std::chrono::steady_clock::time_point>();
    auto transport = std::make_shared<Replies>(std::vector<api::Reply>{
        {status, std::string(answer)}, {pollStatus, std::string(pollAnswer)}, {200, std::string(pollAnswer)}});
    auto base = api::ParseServer(flags & 4 ? "https://diag.example.cz" : "http://127.0.0.1:8000");
    if (!base) fail("ParseServer refused the fixed server");
    api::Client client(
        *base, transport, "fuzz", [clock](milliseconds d) { *clock += d; }, [clock] { return *clock; });

    auto session = client.CreateSession("0.1.0", "fuzz", "cs-CZ", "windows");
    if (!session) {
        checkError("CreateSession", session.error());
        return;
    }
    if (!api::validSessionCode(session->Code)) fail("CreateSession: an unusable code", session->Code);
    if (!api::validToken(session->Token)) fail("CreateSession: an unusable token", session->Token);
    if (session->PollInterval < milliseconds(500) || session->PollInterval > milliseconds(30000))
        fail("CreateSession: poll interval out of range");
    if (!session->ReportURL.empty() && session->ReportURL.rfind("http://", 0) != 0 &&
        session->ReportURL.rfind("https://", 0) != 0)
        fail("CreateSession: a report address that is not http(s)", session->ReportURL);

    const auto report = client.PollReport(*session, milliseconds(20000), {});
    if (!report) checkError("PollReport", report.error());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vadrelo::fuzz::Input in(data, size);
    const uint8_t flags = in.byte();
    checkCertificates(in, flags);
    const int status = static_cast<int>(in.number(2) % 1000);
    const int pollStatus = static_cast<int>(in.number(2) % 1000);
    const std::string_view answer = blob(in);
    const std::string_view pollAnswer = blob(in);
    checkHTTPError(status, answer);
    checkHTTPError(pollStatus, pollAnswer);
    checkSession(status, answer, pollStatus, pollAnswer, flags);
    return 0;
}
