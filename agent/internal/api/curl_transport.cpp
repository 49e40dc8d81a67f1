#include "api/curl_transport.hpp"

#include <curl/curl.h>
#include <mbedtls/ssl.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/scoped.hpp"

namespace vadrelo::api {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long kKeepAliveS = 30;
constexpr long kMaxIdleConnections = 2;
constexpr long kIdleCloseS = 60;
// curl's own connect limit spans the connection and the handshake; it only backs up the
// phase limits, which report first.
constexpr std::chrono::milliseconds kConnectBackstop{2000};

struct EasyTraits {
    using Handle = CURL*;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { curl_easy_cleanup(h); }
};
struct ListTraits {
    using Handle = curl_slist*;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { curl_slist_free_all(h); }
};

bool globalInit() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

// State of one exchange, reached from curl's callbacks.
struct Transfer {
    CURL* easy = nullptr;
    const TransportLimits* limits = nullptr;
    std::string body;
    std::size_t limit = 0;
    bool truncated = false;
    Phases phases;
    const char* overrun = nullptr;  // the time-out text of the phase that ran past its limit
    bool outOfMemory = false;       // a callback could not allocate and stopped the transfer
};

// The callbacks run inside curl and mbedTLS, which are C: an exception must not leave them.

size_t onBody(char* data, size_t size, size_t n, void* p) noexcept {
    auto* t = static_cast<Transfer*>(p);
    size_t len = size * n;
    size_t room = t->limit - t->body.size();
    try {
        if (len > room) {
            t->body.append(data, room);
            t->truncated = true;
            return 0;  // stops the transfer; the rest is not read
        }
        t->body.append(data, len);
    } catch (const std::bad_alloc&) {
        t->outOfMemory = true;
        return 0;
    }
    return len;
}

size_t onHeader(char* data, size_t size, size_t n, void* p) noexcept {
    auto* t = static_cast<Transfer*>(p);
    size_t len = size * n;
    if (len == 2 && data[0] == '\r' && data[1] == '\n') t->phases.headersDone = true;
    return len;
}

// curl calls this often while data moves and about once a second while it waits, in every
// phase; the handshake's start is marked by the TLS set-up hook.
int onProgress(void* p, curl_off_t, curl_off_t, curl_off_t upTotal, curl_off_t upNow) noexcept {
    auto* t = static_cast<Transfer*>(p);
    const Clock::time_point now = Clock::now();
    Phases& ph = t->phases;
    if (!ph.ready) {
        curl_off_t ready = 0;  // microseconds from the start; 0 until the connection is ready
        if (curl_easy_getinfo(t->easy, CURLINFO_PRETRANSFER_TIME_T, &ready) == CURLE_OK && ready > 0)
            ph.ready = ph.start + std::chrono::microseconds(ready);
    }
    if (ph.ready && !ph.sent && upNow >= upTotal) ph.sent = std::max(now, *ph.ready);
    t->overrun = Overrun(ph, now, *t->limits);
    return t->overrun ? 1 : 0;
}

using Easy = base::Scoped<EasyTraits>;
using HeaderList = base::Scoped<ListTraits>;

// The request's header lines; a line curl cannot take is left out.
HeaderList headerList(const std::vector<std::pair<std::string, std::string>>& fields) {
    HeaderList headers;
    auto add = [&](const std::string& line) {
        // The list grows in place: only the first line gives it a new head.
        if (curl_slist* head = curl_slist_append(headers.Get(), line.c_str())) {
            headers.Release();
            headers.Reset(head);
        }
    };
    for (const auto& [name, value] : fields) add(name + ": " + value);
    add("Expect:");  // no 100-continue round trip for larger uploads
    return headers;
}

void configureMethod(CURL* c, const Request& req) {
    if (req.method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        return;
    }
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
    if (req.method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, req.method.c_str());
}

// Limits and connection reuse.
void configureConnection(CURL* c, const TransportLimits& limits) {
    const auto connectLimit = limits.connect + limits.handshake + kConnectBackstop;
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectLimit.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.request.count()));
    curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(c, CURLOPT_TCP_KEEPIDLE, kKeepAliveS);
    curl_easy_setopt(c, CURLOPT_TCP_KEEPINTVL, kKeepAliveS);
    curl_easy_setopt(c, CURLOPT_MAXCONNECTS, kMaxIdleConnections);
    curl_easy_setopt(c, CURLOPT_MAXAGE_CONN, kIdleCloseS);
}

void configureCallbacks(CURL* c, Transfer& t) {
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
}

class CurlTransport : public Transport {
public:
    CurlTransport(TransportOptions o, Easy easy) : o_(std::move(o)), easy_(std::move(easy)) {
        trust_.pinned = o_.pinned.get();
        trust_.now = o_.clock;
        trust_.rootsFile = o_.rootsFile;
    }

    Result<Reply> Do(const Request& req, std::size_t readLimit) override {
        CURL* c = easy_.Get();
        curl_easy_reset(c);  // keeps the connection cache
        verifyError_.reset();
        Transfer t;
        t.easy = c;
        t.limits = &o_.limits;
        t.limit = readLimit;
        t.phases.start = Clock::now();
        current_ = &t;
        struct Unset {
            Transfer*& p;
            ~Unset() { p = nullptr; }
        } unset{current_};
        char errbuf[CURL_ERROR_SIZE] = {0};
        const HeaderList headers = headerList(req.headers);
        if (!configure(req, headers.Get(), errbuf, t))
            return MakeError(KindNetwork, req.method + " " + req.url + ": the TLS library offers no certificate check");

        CURLcode rc = curl_easy_perform(c);
        if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && t.truncated)) {
            Error e = failure(rc, errbuf, t);
            e.message = req.method + " " + req.url + ": " + e.message;
            return e;
        }
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        return Reply{static_cast<int>(status), std::move(t.body)};
    }

private:
    // Every option of one exchange; false when the certificate check cannot be installed.
    bool configure(const Request& req, curl_slist* headers, char* errbuf, Transfer& t) {
        CURL* c = easy_.Get();
        curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(c, CURLOPT_USERAGENT, o_.userAgent.c_str());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        configureConnection(c, o_.limits);
        configureCallbacks(c, t);
        if (!configureTLS(c)) return false;
        configureMethod(c, req);
        return true;
    }

    // TLS 1.2 at least; the peer check is ours (pinned authority, then system roots).
    bool configureTLS(CURL* c) {
        curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        // Fail closed: without the hook there would be no check at all.
        if (curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, onSslContext) != CURLE_OK ||
            curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, this) != CURLE_OK)
            return false;
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
        return true;
    }

    // The certificate check's own kind survives; everything else is a network failure.
    Error failure(CURLcode rc, const char* errbuf, const Transfer& t) const {
        if (t.outOfMemory) return MakeError(KindNetwork, "out of memory");
        if (verifyError_)
            return MakeError(verifyError_->kind, "tls: failed to verify certificate: " + verifyError_->message);
        if (t.overrun) return MakeError(KindNetwork, t.overrun);
        if (rc == CURLE_OPERATION_TIMEDOUT)
            return MakeError(KindNetwork, std::string("timeout: ") + (*errbuf ? errbuf : "request timed out"));
        return MakeError(KindNetwork, *errbuf ? std::string(errbuf) : std::string(curl_easy_strerror(rc)));
    }

    // Called once the connection is open (through a proxy's tunnel, if any), just before
    // the handshake.
    static CURLcode onSslContext(CURL*, void* sslConfig, void* p) noexcept {
        auto* self = static_cast<CurlTransport*>(p);
        if (self->current_ && !self->current_->phases.handshake) self->current_->phases.handshake = Clock::now();
        auto* conf = static_cast<mbedtls_ssl_config*>(sslConfig);
        mbedtls_ssl_conf_authmode(conf, MBEDTLS_SSL_VERIFY_REQUIRED);
        mbedtls_ssl_conf_verify(conf, onVerify, p);
        return CURLE_OK;
    }

    // mbedTLS calls this for every certificate of the chain it built, the server's own
    // (depth 0, with the others it sent linked behind it) last: the whole check runs there.
    static int onVerify(void* p, mbedtls_x509_crt* crt, int depth, uint32_t* flags) noexcept {
        auto* self = static_cast<CurlTransport*>(p);
        if (depth > 0) {
            *flags = 0;
            return 0;
        }
        *flags = MBEDTLS_X509_BADCERT_NOT_TRUSTED;
        try {
            std::vector<std::string> raw;
            for (const mbedtls_x509_crt* c = crt; c != nullptr && c->raw.p != nullptr; c = c->next)
                raw.emplace_back(reinterpret_cast<const char*>(c->raw.p), c->raw.len);
            Status verified = verifyChain(raw, self->o_.host, self->trust_);
            if (verified.ok())
                *flags = 0;
            else
                self->verifyError_ = verified.error();
        } catch (const std::bad_alloc&) {
            if (self->current_) self->current_->outOfMemory = true;
        }
        return 0;
    }

    TransportOptions o_;
    TrustConfig trust_;
    Easy easy_;
    std::optional<Error> verifyError_;
    Transfer* current_ = nullptr;  // the exchange under way, for the TLS set-up hook
};

}  // namespace

Result<std::shared_ptr<Transport>> NewCurlTransport(TransportOptions options) {
    if (!globalInit()) return MakeError(KindProtocol, "the HTTP library cannot be initialised");
    Easy easy(curl_easy_init());
    if (!easy) return MakeError(KindProtocol, "the HTTP library cannot be initialised");
    return std::shared_ptr<Transport>(std::make_shared<CurlTransport>(std::move(options), std::move(easy)));
}

}  // namespace vadrelo::api
