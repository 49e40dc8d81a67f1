#include "api/new.hpp"

#include <mbedtls/base64.h>

#include "api/curl_transport.hpp"
#include "api/text.hpp"
#include "base/ascii.hpp"

namespace vadrelo::api {
namespace {

base::Result<std::string> base64Decode(std::string_view in) {
    size_t len = 0;
    auto src = reinterpret_cast<const unsigned char*>(in.data());
    int rc = mbedtls_base64_decode(nullptr, 0, &len, src, in.size());
    if (rc == MBEDTLS_ERR_BASE64_INVALID_CHARACTER) return base::TextError("illegal base64 data");
    std::string out(len, '\0');
    rc = mbedtls_base64_decode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &len, src, in.size());
    if (rc != 0) return base::TextError("illegal base64 data");
    out.resize(len);
    return out;
}

// One piece of the build setting as DER, checked to be a certificate.
base::Result<std::string> pinnedCert(std::string_view piece) {
    base::Result<std::string> der = base64Decode(base::ascii::Trim(piece));
    if (!der) return der;
    if (der->empty()) return base::TextError("empty certificate");
    CertList check;
    if (auto added = check.AddDER(*der); !added.ok()) return added.error();
    return der;
}

}  // namespace

Result<std::string> DecodePinnedCA(std::string_view text) {
    std::string out;
    if (text.empty()) return out;
    std::vector<std::string_view> pieces;
    for (size_t start = 0;;) {
        size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        base::Result<std::string> der = pinnedCert(pieces[i]);
        if (!der)
            return MakeError(KindProtocol, "built-in root certificate " + std::to_string(i + 1) + " of " +
                                               std::to_string(pieces.size()) + " is not valid: " + der.error().Text);
        out += *der;
    }
    return out;
}

Result<Client> New(const Options& options) {
    Result<URL> base = ParseServer(options.Server);
    if (!base) return base.error();

    TransportOptions t;
    t.host = base->host;
    if (!options.PinnedCA.empty()) {
        auto pool = std::make_shared<CertList>();
        if (!pool->AddConcatenatedDER(options.PinnedCA).ok() || pool->empty())
            return MakeError(KindProtocol, "the built-in root certificate is not valid");
        t.pinned = std::move(pool);
    }
    t.clock = ClockNotBefore(options.Now, options.BuildTime);
    t.rootsFile = options.RootsFile;
    t.limits = options.Limits;
    t.userAgent = options.UserAgent.empty() ? "vadrelo-agent" : options.UserAgent;

    Result<std::shared_ptr<Transport>> http = NewCurlTransport(t);
    if (!http) return http.error();
    return Client(base.value(), http.value(), t.userAgent, options.Sleep);
}

}  // namespace vadrelo::api
