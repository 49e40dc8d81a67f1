// Outside Windows a roots file (PEM bundle) stands in for the Windows chain engine.
#include "api/trust.hpp"

namespace vadrelo::api {

namespace {
constexpr char kDefaultRoots[] = "/etc/ssl/certs/ca-certificates.crt";
}

Status VerifyWithSystemRoots(const std::vector<std::string>& rawCerts, std::string_view host,
                             std::optional<std::chrono::system_clock::time_point> at, const std::string& rootsFile) {
    CertList chain;
    for (const std::string& der : rawCerts)
        if (auto added = chain.AddDER(der); !added.ok()) return TrustError("x509: " + added.error().Text);
    CertList roots;
    const std::string path = rootsFile.empty() ? kDefaultRoots : rootsFile;
    // A bundle with some unreadable entries still counts with the rest; without any root
    // the check still runs, so that validity and name failures are told apart.
    mbedtls_x509_crt_parse_file(roots.get(), path.c_str());
    return VerifyWithRoots(chain, roots, host, at);
}

}  // namespace vadrelo::api
