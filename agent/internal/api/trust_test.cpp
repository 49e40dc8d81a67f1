// The transport and trust checks against the reference service over loopback HTTPS, with
// certificates made by openssl for each run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "api/curl_transport.hpp"
#include "api/new.hpp"
#include "api/reference_service_test.hpp"

namespace vadrelo::api {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::system_clock;

// Binary mode matters, as DER files are read through this too.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One certificate authority and server certificates under it, made with openssl.
class Pki {
public:
    // The directory must exist already; the files of each certificate share its name and differ in
    // their extension.
    explicit Pki(fs::path dir) : dir_(std::move(dir)) {}

    void makeCA(const std::string& name) {
        run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 -subj '/CN=" + name +
            "' -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign" + " -keyout " +
            p(name + ".key") + " -out " + p(name + ".pem"));
        // The DER copy is what the pinned authority is set from, while the PEM file serves for
        // signing and as a roots file.
        run("openssl x509 -in " + p(name + ".pem") + " -outform DER -out " + p(name + ".der"));
    }

    // A server certificate for host (san: "DNS:name" or "IP:address") signed by ca, valid
    // for two days from now.
    void makeServer(const std::string& name, const std::string& ca, const std::string& host, const std::string& san) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before openssl reads it.
        std::ofstream(dir_ / (name + ".ext"))
            << "subjectAltName=" << san << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
        run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj '/CN=" + host + "' -keyout " +
            p(name + ".key") + " -out " + p(name + ".csr"));
        // The extensions are given here because openssl does not copy them from the request by
        // default. The authority's files must exist by now, so makeCA has to run first.
        run("openssl x509 -req -in " + p(name + ".csr") + " -CA " + p(ca + ".pem") + " -CAkey " + p(ca + ".key") +
            " -CAcreateserial -days 2 -extfile " + p(name + ".ext") + " -out " + p(name + ".pem"));
    }

    std::string p(const std::string& file) const { return (dir_ / file).string(); }
    std::string der(const std::string& name) const { return readFile(dir_ / (name + ".der")); }

private:
    // ASSERT_EQ needs a function that returns void. A failure ends only this function, so the
    // caller still goes on to its next command.
    static void run(const std::string& cmd) {
        int rc = std::system((cmd + " >/dev/null 2>&1").c_str());
        ASSERT_EQ(rc, 0) << cmd;
    }

    fs::path dir_;
};

// The reference service over TLS with one of the run's certificates.
class Service {
public:
    // The extra switches make the service misbehave in a chosen way, such as answering slowly or
    // redirecting.
    Service(const Pki& pki, const std::string& cert, std::vector<std::string> extra)
        : service_(switches(pki, cert, extra)) {}

    // The host can be changed to reach the same service under a name its certificate may not hold.
    std::string url(const std::string& host = "localhost") const {
        return "https://" + host + ":" + std::to_string(service_.port());
    }

private:
    static std::vector<std::string> switches(const Pki& pki, const std::string& cert, std::vector<std::string> extra) {
        std::vector<std::string> s = {"--tls-cert", pki.p(cert + ".pem"), "--tls-key", pki.p(cert + ".key")};
        s.insert(s.end(), extra.begin(), extra.end());
        return s;
    }

    ReferenceService service_;
};

// Holds the certificates shared by the tests. They are static because each takes several openssl
// runs, so they are made once per suite; Phased inherits the set-up and makes its own.
class Trust : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process number keeps runs that go on at the same time out of each other's files.
        dir_ = new fs::path(fs::temp_directory_path() / ("vadrelo-trust-" + std::to_string(getpid())));
        fs::create_directories(*dir_);
        pki_ = new Pki(*dir_);
        pki_->makeCA("pinned");
        pki_->makeCA("other");
        pki_->makeServer("server", "pinned", "localhost", "DNS:localhost");
        pki_->makeServer("foreign", "other", "localhost", "DNS:localhost");
        // The wanted address comes last, after a DNS name and another address, so the search must
        // step over entries that do not match.
        pki_->makeServer("address", "pinned", "127.0.0.1", "DNS:example.test,IP:10.0.0.1,IP:127.0.0.1");
    }
    static void TearDownTestSuite() {
        delete pki_;
        fs::remove_all(*dir_);
        delete dir_;
    }

    Options options(const Service& svc, const std::string& host = "localhost") const {
        Options o;
        o.Server = svc.url(host);
        o.PinnedCA = pki_->der("pinned");
        o.UserAgent = "vadrelo-agent/test";
        // No such file is made, so by default only the pinned authority can accept a server; a
        // test that wants the system step to succeed sets its own file.
        o.RootsFile = pki_->p("no-such-roots.pem");
        o.Sleep = [](std::chrono::milliseconds) {};  // rejected handshakes are retried
        return o;
    }

    // Errors from making the client and from the request come back the same way, so a test sees
    // whichever step refused.
    static Result<Session> session(const Options& o) {
        Result<Client> c = New(o);
        if (!c) return c.error();
        return c->CreateSession("0.1.0", "legacy", "cs", "11");
    }

    static fs::path* dir_;
    static Pki* pki_;
};

fs::path* Trust::dir_ = nullptr;
Pki* Trust::pki_ = nullptr;

TEST_F(Trust, PinnedAuthorityIsAccepted) {
    Service svc(*pki_, "server", {});
    auto s = session(options(svc));
    ASSERT_TRUE(s.ok()) << s.error().Text();
    EXPECT_FALSE(s->Code.empty());
}

// The name and dates of this certificate are right and only its authority is not pinned, so the
// same service is refused at first and accepted once the roots file holds that authority.
TEST_F(Trust, OtherAuthorityOnlyThroughTheSystemRoots) {
    Service svc(*pki_, "foreign", {});
    auto rejected = session(options(svc));
    ASSERT_FALSE(rejected.ok());
    EXPECT_EQ(rejected.error().kind, KindNetwork);
    EXPECT_NE(rejected.error().Text().find("unknown authority"), std::string::npos) << rejected.error().Text();

    Options o = options(svc);
    o.RootsFile = pki_->p("other.pem");
    auto accepted = session(o);
    EXPECT_TRUE(accepted.ok()) << accepted.error().Text();
}

// The address leads to the same service, but the certificate names only localhost. The pinned step
// finds the wrong name and the system step an unknown authority; the test wants the first, as it
// tells the real cause.
TEST_F(Trust, HostNameMustMatch) {
    Service svc(*pki_, "server", {});
    auto s = session(options(svc, "127.0.0.1"));
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, KindNetwork);
    EXPECT_NE(s.error().Text().find("not valid for 127.0.0.1"), std::string::npos) << s.error().Text();
}

TEST_F(Trust, AddressIsMatchedAgainstIPAddressNames) {
    Service svc(*pki_, "address", {});
    auto s = session(options(svc, "127.0.0.1"));
    EXPECT_TRUE(s.ok()) << s.error().Text();
    // The certificate's DNS name is example.test, so the host localhost must be refused although
    // the connection itself works.
    auto byName = session(options(svc, "localhost"));
    ASSERT_FALSE(byName.ok());
    EXPECT_NE(byName.error().Text().find("not valid for localhost"), std::string::npos) << byName.error().Text();
}

TEST_F(Trust, ClockOutsideTheValidityIsKindClock) {
    Service svc(*pki_, "server", {});
    struct Case {
        const char* name;
        // Ten years either way is far outside both the server's two days and the authority's
        // thirty.
        system_clock::duration offset;
    } cases[] = {{"expired", 24h * 3650}, {"not yet valid", -24h * 3650}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Options o = options(svc);
        o.Now = [off = c.offset] { return system_clock::now() + off; };
        auto s = session(o);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, KindClock);
        EXPECT_NE(s.error().Text().find("expired or is not yet valid"), std::string::npos) << s.error().Text();
    }
}

// Here both steps report an unknown authority, so the wrong dates must not turn the failure into a
// clock error.
TEST_F(Trust, UnknownAuthorityOutsideItsDatesIsNoClockError) {
    Service svc(*pki_, "foreign", {});
    for (auto offset : {24h * 3650, -24h * 3650}) {
        Options o = options(svc);
        o.Now = [offset] { return system_clock::now() + offset; };
        auto s = session(o);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().kind, KindNetwork) << s.error().Text();
        EXPECT_NE(s.error().Text().find("unknown authority"), std::string::npos) << s.error().Text();
    }
}

TEST_F(Trust, ClockBeforeTheBuildTimeValidatesAsOfTheBuildTime) {
    Service svc(*pki_, "server", {});
    Options o = options(svc);
    // The clock alone would put the certificate ten years in the future. The build time is later
    // and so is used instead, and as the certificate was made before this test ran, it is valid
    // then.
    o.Now = [] { return system_clock::now() - 24h * 3650; };
    o.BuildTime = system_clock::now();
    auto s = session(o);
    EXPECT_TRUE(s.ok()) << s.error().Text();
}

// The status of the redirect itself must come back; had it been followed, the test would see the
// answer of the target.
TEST_F(Trust, RedirectIsReturnedNotFollowed) {
    Service svc(*pki_, "server", {"--redirect", "sessions"});
    auto s = session(options(svc));
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, KindHTTP);
    EXPECT_EQ(s.error().status, 302) << s.error().Text();
}

TEST_F(Trust, BodyOverTheLimitIsKindProtocol) {
    Service svc(*pki_, "server", {"--oversized", "sessions"});
    auto s = session(options(svc));
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, KindProtocol);
    EXPECT_EQ(s.error().Text(), "the answer of the server is too large");
}

// Each phase of an exchange has its own limit, counted from its own start; short limits
// stand in for the real 15 s, 15 s and 60 s.
class Phased : public Trust {
protected:
    static constexpr TransportLimits kLimits{2000ms, 2000ms, 2000ms, 20000ms};

    // Talks to the transport directly, below the client, so one call is one exchange and its error
    // is seen as it is.
    Result<Reply> post(const std::string& url) const {
        TransportOptions t;
        t.host = "localhost";
        auto pinned = std::make_shared<CertList>();
        EXPECT_TRUE(pinned->AddDER(pki_->der("pinned")).ok());
        t.pinned = pinned;
        t.rootsFile = pki_->p("no-such-roots.pem");
        t.userAgent = "vadrelo-agent/test";
        t.limits = kLimits;
        auto http = NewCurlTransport(t);
        EXPECT_TRUE(http.ok());
        Request req;
        req.method = "POST";
        req.url = url + "/api/v1/sessions";
        req.headers = {{"Content-Type", "application/json"}};
        req.body = R"({"agent":{"build":"b","version":"v"},"locale":"cs","os_family":"10"})";
        // One byte more than MaxBody lets a reader of the reply tell a body over the limit from
        // one that just fits.
        return http.value()->Do(req, MaxBody + 1);
    }
};

// In the first case 1.2 s and 1.3 s make 2.5 s, more than the 2 s given to a phase, yet it must
// succeed. A single limit over both phases would fail it, while the 60 s delays exceed the limit
// of their own phase.
TEST_F(Phased, EachLimitCountsFromTheStartOfItsPhase) {
    struct Case {
        const char* name;
        std::vector<std::string> faults;
        const char* want;  // nullptr: answered
    } cases[] = {
        // Together longer than any one limit, each within its own.
        {"slow handshake, then a slow answer", {"--slow-handshake", "1.2", "--slow-answer", "1.3"}, nullptr},
        {"handshake that does not end", {"--slow-handshake", "60"}, "TLS handshake timeout"},
        {"answer that does not come", {"--slow-answer", "60"}, "timeout awaiting response headers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The delays are start switches, so each case needs a service of its own.
        Service svc(*pki_, "server", c.faults);
        auto ex = post(svc.url());
        // A null want means that an answer is expected, and 201 shows that the session was
        // created.
        if (c.want == nullptr) {
            ASSERT_TRUE(ex.ok()) << ex.error().Text();
            EXPECT_EQ(ex->status, 201) << ex->body;
        } else {
            ASSERT_FALSE(ex.ok()) << ex->status;
            EXPECT_EQ(ex.error().kind, KindNetwork) << ex.error().Text();
            EXPECT_NE(ex.error().Text().find(c.want), std::string::npos) << ex.error().Text();
        }
    }
}

TEST_F(Phased, ConnectionThatDoesNotOpen) {
    // A listener whose backlog is full drops further connection requests unanswered.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at 0, so the system picks a free one, which getsockname reads back below.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fill;
    for (int i = 0; i < 3; ++i) {
        // Non-blocking sockets let connect return at once; its result is not looked at, since a
        // connection in progress is reported as an error.
        int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fill.push_back(s);
    }
    // Gives the filling connections time to take their places in the queue before the measured one
    // is tried.
    std::this_thread::sleep_for(200ms);
    // The transport was set up for localhost, but no connection opens, so the name is never
    // compared.
    auto ex = post("https://127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
    ASSERT_FALSE(ex.ok());
    EXPECT_NE(ex.error().Text().find("timeout while connecting to the server"), std::string::npos) << ex.error().Text();
    // The fillers are kept open until the exchange has failed, as they are what holds the queue
    // full.
    for (int s : fill) close(s);
    close(listener);
}

TEST(New, Refusals) {
    struct Case {
        const char* name;
        std::string server, pinned;
        std::string text;
    } cases[] = {
        {"bad server", "ftp://x", "", "the server address must start with http:// or https://"},
        {"bad pinned", "https://svc.example", "\x30\x03\x02\x01\x00", "the built-in root certificate is not valid"},
        {"truncated pinned", "https://svc.example", "\x30\x82\x01", "the built-in root certificate is not valid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        o.Server = c.server;
        o.PinnedCA = c.pinned;
        auto client = New(o);
        ASSERT_FALSE(client.ok());
        EXPECT_EQ(client.error().Text(), c.text);
    }
    // Neither a pinned authority nor a user agent is set: the client must still be made and fall
    // back to the default agent name. No session is asked for, so nothing has to listen on that
    // port.
    Options plain;
    plain.Server = "http://127.0.0.1:1/";
    auto client = New(plain);
    ASSERT_TRUE(client.ok()) << client.error().Text();
    EXPECT_EQ(client->userAgent(), "vadrelo-agent");
}

TEST_F(Trust, DecodePinnedCA) {
    const std::string der = pki_->der("pinned");
    const std::string other = pki_->der("other");
    // A small base64 encoder for the test data. Three bytes form 24 bits, read as four groups of
    // six: 4D 61 6E gives "TWFu".
    auto b64 = [](const std::string& bin) {
        static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        size_t i = 0;
        for (; i + 2 < bin.size(); i += 3) {
            // The casts to uint8_t keep bytes from 0x80 up from being widened as negative numbers
            // and spoiling the higher bits.
            unsigned v = (uint8_t(bin[i]) << 16) | (uint8_t(bin[i + 1]) << 8) | uint8_t(bin[i + 2]);
            for (int k = 18; k >= 0; k -= 6) out += t[(v >> k) & 63];
        }
        // One byte left over gives two characters and two signs of padding, so 4D becomes "TQ==";
        // two bytes, 4D 61, become "TWE=".
        if (i + 1 == bin.size()) {
            unsigned v = uint8_t(bin[i]) << 16;
            out += t[(v >> 18) & 63], out += t[(v >> 12) & 63], out += "==";
        } else if (i + 2 == bin.size()) {
            unsigned v = (uint8_t(bin[i]) << 16) | (uint8_t(bin[i + 1]) << 8);
            out += t[(v >> 18) & 63], out += t[(v >> 12) & 63], out += t[(v >> 6) & 63], out += '=';
        }
        return out;
    };
    auto empty = DecodePinnedCA("");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.value(), "");

    // Blanks around an entry are allowed, and the certificates come back as DER joined in the
    // order given.
    auto two = DecodePinnedCA(" " + b64(der) + " , " + b64(other));
    ASSERT_TRUE(two.ok()) << two.error().Text();
    EXPECT_EQ(two.value(), der + other);

    // Entries are counted from 1. The second row is sound base64 but no certificate, and in the
    // third the closing comma makes an empty second entry, which is refused too.
    struct Case {
        std::string text, want;
    } bad[] = {
        {b64(der) + ",!!!", "built-in root certificate 2 of 2 is not valid: "},
        {b64("not a certificate"), "built-in root certificate 1 of 1 is not valid: "},
        {b64(der) + ",", "built-in root certificate 2 of 2 is not valid: "},
    };
    for (const auto& c : bad) {
        auto r = DecodePinnedCA(c.text);
        ASSERT_FALSE(r.ok());
        // Only the start is compared, because the reason after the colon differs from case to
        // case.
        EXPECT_EQ(r.error().Text().substr(0, c.want.size()), c.want);
    }
}

}  // namespace
}  // namespace vadrelo::api
