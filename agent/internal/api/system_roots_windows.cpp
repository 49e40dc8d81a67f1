// The Windows chain engine as the system step, so that roots Windows fetches on demand
// (automatic root update) count as well.
#include <windows.h>

#include <wincrypt.h>

#include <string>
#include <vector>

#include "api/system_roots_policy.hpp"
#include "api/trust.hpp"
#include "base/scoped.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::api {
namespace {

// The traits tell base::Scoped which value means "no handle" and how to release a real one; these
// crypt32 calls return null on failure, so null is the invalid value.
struct StoreTraits {
    using Handle = HCERTSTORE;
    static Handle Invalid() noexcept { return nullptr; }
    // Flag 0 lets the store's memory live on until the last certificate context taken from it is
    // freed.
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

// Multiplying microseconds by 10 gives the 100 ns units, and the constant is the distance from
// 1601 to 1970. The Unix epoch itself becomes 0x019DB1DED53E8000, split into a high half of
// 0x019DB1DE and a low half of 0xD53E8000.
FILETIME toFileTime(std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    // FILETIME counts 100 ns units from 1601-01-01.
    const int64_t units = duration_cast<microseconds>(at.time_since_epoch()).count() * 10 + 116444736000000000LL;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(units & 0xFFFFFFFF);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(units) >> 32);
    return ft;
}

// The chain with what it was built from, all held while it is checked.
struct BuiltChain {
    // Members are destroyed in reverse order, so the chain goes first, then the store, then the
    // leaf.
    Cert leaf;
    Store extra;  // the other certificates the server sent
    Chain chain;
};

// Needs at least one certificate, since rawCerts[0] is read unchecked; VerifyWithSystemRoots sees
// to that. The first entry is the server's own, the rest only help to find a path to a root.
Result<BuiltChain> buildChain(const std::vector<std::string>& rawCerts,
                              std::optional<std::chrono::system_clock::time_point> at) {
    BuiltChain b;
    b.leaf.Reset(CertCreateCertificateContext(kEncoding, reinterpret_cast<const BYTE*>(rawCerts[0].data()),
                                              static_cast<DWORD>(rawCerts[0].size())));
    if (!b.leaf) return SystemTrustError("the server certificate cannot be read", GetLastError());
    b.extra.Reset(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr));
    if (!b.extra) return SystemTrustError("cannot open a certificate store", GetLastError());
    // The result is not looked at: a certificate that cannot be added is left out, and the chain
    // is then built without it.
    for (size_t i = 1; i < rawCerts.size(); ++i)
        CertAddEncodedCertificateToStore(b.extra.Get(), kEncoding, reinterpret_cast<const BYTE*>(rawCerts[i].data()),
                                         static_cast<DWORD>(rawCerts[i].size()), CERT_STORE_ADD_ALWAYS, nullptr);

    // The usage list takes non-const strings, hence a local array and not the literal; both arrays
    // must live until the chain is built.
    char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
    LPSTR usages[] = {serverAuth};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    FILETIME when{};
    if (at) when = toFileTime(*at);
    // A null time means the current system time. The flags are 0, so no revocation check is asked
    // for.
    if (!CertGetCertificateChain(nullptr, b.leaf.Get(), at ? &when : nullptr, b.extra.Get(), &para, 0, nullptr,
                                 b.chain.Receive()))
        return SystemTrustError("cannot build the certificate chain", GetLastError());
    return b;
}

// Sorts the engine's error bits into the portable flags. An error status of 0x41 (revocation
// unknown and not time valid) loses the ignored 0x40 and leaves 0x1: a root is reached, the dates
// are out, and there is no other fault.
ChainTrust chainTrust(const CERT_CHAIN_CONTEXT& chain) {
    const DWORD ignored = CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION |
                          CERT_TRUST_IS_NOT_TIME_NESTED;
    const DWORD noRoot = CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_UNTRUSTED_ROOT;
    const DWORD trust = chain.TrustStatus.dwErrorStatus & ~ignored;
    ChainTrust t;
    t.reachesRoot = (trust & noRoot) == 0;
    t.outOfTime = (trust & CERT_TRUST_IS_NOT_TIME_VALID) != 0;
    // Everything outside the root and date bits counts as another fault, so an error bit not named
    // here leads to a refusal and not to a pass.
    t.otherFault = (trust & ~(noRoot | static_cast<DWORD>(CERT_TRUST_IS_NOT_TIME_VALID))) != 0;
    t.status = trust;
    return t;
}

// The SSL policy's error code for the chain and host (0: passed); the name is checked with
// the dates ignored when they are out, so that a wrong name is told as that.
Result<DWORD> sslPolicy(PCCERT_CHAIN_CONTEXT chain, std::string_view host, bool ignoreDates) {
    // The policy structure only points at the name, so the wide copy has to outlive the call
    // below.
    std::wstring name = winapi::Wide(host);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = name.data();
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    if (ignoreDates) policy.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_NOT_TIME_VALID_FLAGS;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    // A false return means the check could not be carried out; a verdict against the chain comes
    // back as true with dwError set.
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status))
        return SystemTrustError("cannot check the certificate chain", GetLastError());
    return status.dwError;
}

PolicyFault policyFault(DWORD code) {
    // The CERT_E_ constants are signed HRESULT values with the top bit set, so the unsigned code
    // is cast to match them as case labels.
    switch (static_cast<HRESULT>(code)) {
    case S_OK: return PolicyFault::None;
    case CERT_E_EXPIRED: return PolicyFault::Expired;
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_CHAINING: return PolicyFault::UnknownAuthority;
    case CERT_E_CN_NO_MATCH: return PolicyFault::NameMismatch;
    default: return PolicyFault::Other;
    }
}

}  // namespace

// The roots file is left unnamed because the system's own stores are used here. The order matters:
// the chain's trust status is judged first, and its date flag then decides how the policy is
// asked.
Status VerifyWithSystemRoots(const std::vector<std::string>& rawCerts, std::string_view host,
                             std::optional<std::chrono::system_clock::time_point> at, const std::string&) {
    if (rawCerts.empty()) return TrustError("the server sent no certificate");
    Result<BuiltChain> built = buildChain(rawCerts, at);
    if (!built) return built.error();
    const ChainTrust trust = chainTrust(*built->chain.Get());
    if (Status judged = JudgeChainTrust(trust); !judged.ok()) return judged;
    Result<DWORD> code = sslPolicy(built->chain.Get(), host, trust.outOfTime);
    if (!code) return code.error();
    return JudgePolicy(trust, policyFault(*code), *code, host, at);
}

}  // namespace vadrelo::api
