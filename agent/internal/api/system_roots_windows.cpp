// The Windows chain engine as the system step, so that roots Windows fetches on demand
// (automatic root update) count as well.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>

#include "api/trust.hpp"
#include "base/scoped.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::api {
namespace {

struct StoreTraits {
    using Handle = HCERTSTORE;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { CertCloseStore(h, 0); }
};
struct CertTraits {
    using Handle = PCCERT_CONTEXT;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { CertFreeCertificateContext(h); }
};
struct ChainTraits {
    using Handle = PCCERT_CHAIN_CONTEXT;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { CertFreeCertificateChain(h); }
};
using Store = base::Scoped<StoreTraits>;
using Cert = base::Scoped<CertTraits>;
using Chain = base::Scoped<ChainTraits>;

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

FILETIME toFileTime(std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    // FILETIME counts 100 ns units from 1601-01-01.
    const int64_t units = duration_cast<microseconds>(at.time_since_epoch()).count() * 10 + 116444736000000000LL;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(units & 0xFFFFFFFF);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(units) >> 32);
    return ft;
}

Error code(const char* what, DWORD err) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " (0x%08lX)", static_cast<unsigned long>(err));
    return TrustError(std::string("x509: ") + what + buf);
}

}  // namespace

Status VerifyWithSystemRoots(const std::vector<std::string>& rawCerts, std::string_view host,
                             std::optional<std::chrono::system_clock::time_point> at, const std::string&) {
    if (rawCerts.empty()) return TrustError("the server sent no certificate");
    Cert leaf(CertCreateCertificateContext(kEncoding, reinterpret_cast<const BYTE*>(rawCerts[0].data()),
                                           static_cast<DWORD>(rawCerts[0].size())));
    if (!leaf) return code("the server certificate cannot be read", GetLastError());
    Store extra(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr));
    if (!extra) return code("cannot open a certificate store", GetLastError());
    for (size_t i = 1; i < rawCerts.size(); ++i)
        CertAddEncodedCertificateToStore(extra.Get(), kEncoding, reinterpret_cast<const BYTE*>(rawCerts[i].data()),
                                         static_cast<DWORD>(rawCerts[i].size()), CERT_STORE_ADD_ALWAYS, nullptr);

    char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
    LPSTR usages[] = {serverAuth};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    FILETIME when{};
    if (at) when = toFileTime(*at);
    Chain chain;
    if (!CertGetCertificateChain(nullptr, leaf.Get(), at ? &when : nullptr, extra.Get(), &para, 0, nullptr,
                                 chain.Receive()))
        return code("cannot build the certificate chain", GetLastError());

    // The chain's own trust status is checked first: the SSL policy alone is not enough, as
    // some implementations pass a chain that does not reach a root at all.
    const DWORD ignored = CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION |
                          CERT_TRUST_IS_NOT_TIME_NESTED;
    // A wrong clock is told only for a chain whose dates are its one fault: the name is
    // checked with the dates ignored, and an untrusted chain stays untrusted.
    const DWORD trust = chain.Get()->TrustStatus.dwErrorStatus & ~ignored;
    if (trust & (CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_UNTRUSTED_ROOT)) return UnknownAuthorityError();
    const bool outOfTime = (trust & CERT_TRUST_IS_NOT_TIME_VALID) != 0;
    if (trust & ~static_cast<DWORD>(CERT_TRUST_IS_NOT_TIME_VALID)) return code("certificate chain not trusted", trust);

    std::wstring name = winapi::Wide(host);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = name.data();
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    if (outOfTime) policy.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_NOT_TIME_VALID_FLAGS;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.Get(), &policy, &status))
        return code("cannot check the certificate chain", GetLastError());
    if (status.dwError == 0) {
        if (outOfTime) return ClockError(at.value_or(std::chrono::system_clock::now()));
        return {};
    }
    switch (static_cast<HRESULT>(status.dwError)) {
    case CERT_E_EXPIRED:
        return ClockError(at.value_or(std::chrono::system_clock::now()));
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_CHAINING:
        return UnknownAuthorityError();
    case CERT_E_CN_NO_MATCH:
        return TrustError("x509: certificate is not valid for " + std::string(host));
    default:
        return code("certificate verification failed", status.dwError);
    }
}

}  // namespace vadrelo::api
