/*
 * Decides whether a server's certificate chain is accepted. verifyChain parses the certificates,
 * fixes the time, tries the pinned roots through VerifyWithRoots and then the system roots, and
 * picks which failure to report. VerifyWithRoots leaves signatures and DNS names to mbedTLS, while
 * checkTime supplies the clock and hasIPAddress the address match. Their findings meet in one set
 * of flags, which describe turns into an error whose kind and trust fault callers can test.
 */
#include "api/trust.hpp"

#include <mbedtls/asn1.h>

#include <algorithm>
#include <cstdio>

#include "base/ascii.hpp"
#include "parse/rfc3339.hpp"

namespace vadrelo::api {
namespace {

using std::chrono::system_clock;
using sys_seconds = std::chrono::sys_seconds;

// Certificate times are in UTC, as sys_days is, so no time zone is applied.
sys_seconds toTime(const mbedtls_x509_time& t) {
    using namespace std::chrono;
    auto day = sys_days{year{t.year} / month{static_cast<unsigned>(t.mon)} / static_cast<unsigned>(t.day)};
    return day + hours{t.hour} + minutes{t.min} + seconds{t.sec};
}

constexpr uint32_t kTimeFlags = MBEDTLS_X509_BADCERT_EXPIRED | MBEDTLS_X509_BADCERT_FUTURE;

// Replaces mbedTLS's own validity check (system time) by the given clock.
int checkTime(void* ctx, mbedtls_x509_crt* crt, int, uint32_t* flags) {
    // mbedTLS calls this for each certificate of the chain it built. The old date bits are cleared
    // first, as they come from the system clock and would otherwise refuse a chain that is valid
    // at the given time.
    auto at = static_cast<const system_clock::time_point*>(ctx);
    *flags &= ~kTimeFlags;
    if (*at < toTime(crt->valid_from)) *flags |= MBEDTLS_X509_BADCERT_FUTURE;
    // Both ends are inclusive: a time equal to valid_to passes, a fraction of a second later does
    // not.
    if (*at > toTime(crt->valid_to)) *flags |= MBEDTLS_X509_BADCERT_EXPIRED;
    return 0;
}

// The four bytes of a dotted IPv4 address, or nothing for any other host.
std::optional<std::string> ipv4(std::string_view host) {
    std::string out;
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= host.size() || host[pos] != '.') return std::nullopt;
            ++pos;
        }
        std::size_t start = pos;
        unsigned v = 0;
        // Reading three digits at most keeps v below 1000. With "1234" the fourth digit stands
        // where a dot or the end is expected, so the host is not an address.
        while (pos < host.size() && pos - start < 3 && host[pos] >= '0' && host[pos] <= '9')
            v = v * 10 + static_cast<unsigned>(host[pos++] - '0');
        if (pos == start || v > 255) return std::nullopt;
        out += static_cast<char>(v);
    }
    if (pos != host.size()) return std::nullopt;
    return out;
}

// Whether the general names in [p, end) hold the iPAddress ip.
bool namesHoldIP(unsigned char* p, const unsigned char* end, const std::string& ip) {
    size_t len = 0;
    while (p < end) {
        const unsigned char tag = *p++;
        // mbedtls_asn1_get_len also fails when the length runs past end, so the comparison and the
        // step over the value stay within the names.
        if (mbedtls_asn1_get_len(&p, end, &len) != 0) return false;
        // Context tag 7 is iPAddress. The length test keeps a 16-byte IPv6 entry from matching on
        // its first four bytes.
        if (tag == (MBEDTLS_ASN1_CONTEXT_SPECIFIC | 7) && len == ip.size() &&
            std::equal(p, p + len, reinterpret_cast<const unsigned char*>(ip.data())))
            return true;
        p += len;
    }
    return false;
}

// mbedTLS 2.28 matches only DNS names, so iPAddress entries of the subject alternative
// names are compared here.
bool hasIPAddress(const mbedtls_x509_crt& crt, const std::string& ip) {
    if (crt.v3_ext.p == nullptr) return false;
    unsigned char* p = crt.v3_ext.p;
    const unsigned char* end = p + crt.v3_ext.len;
    const unsigned char sanOid[] = {0x55, 0x1D, 0x11};
    size_t len = 0;
    constexpr int seq = MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE;
    if (mbedtls_asn1_get_tag(&p, end, &len, seq) != 0) return false;
    end = p + len;
    while (p < end) {
        if (mbedtls_asn1_get_tag(&p, end, &len, seq) != 0) return false;
        // Where the following extension starts; jumping there makes the loop independent of how
        // much of this one was read.
        unsigned char* next = p + len;
        size_t oidLen = 0;
        if (mbedtls_asn1_get_tag(&p, next, &oidLen, MBEDTLS_ASN1_OID) != 0) return false;
        bool san = oidLen == sizeof sanOid && std::equal(sanOid, sanOid + sizeof sanOid, p);
        p += oidLen;
        int critical = 0;
        // The critical mark is optional and left out when false, so it is read only if present.
        if (p < next && *p == MBEDTLS_ASN1_BOOLEAN && mbedtls_asn1_get_bool(&p, next, &critical) != 0) return false;
        // The extension's value is an octet string that wraps the sequence of names, hence two
        // headers to step over.
        if (san && mbedtls_asn1_get_tag(&p, next, &len, MBEDTLS_ASN1_OCTET_STRING) == 0 &&
            mbedtls_asn1_get_tag(&p, next, &len, seq) == 0)
            return namesHoldIP(p, p + len, ip);
        p = next;
    }
    return false;
}

// The wrong-clock text only for a chain whose dates are its one fault: an untrusted or
// misnamed certificate stays that whatever its dates, so a user is not sent to fix a
// clock that is right.
Error describe(uint32_t flags, std::string_view host, system_clock::time_point at) {
    // The order sets which fault is told when several flags are set: untrusted, then misnamed,
    // then dates, and any other mix as text.
    if (flags & MBEDTLS_X509_BADCERT_NOT_TRUSTED) return UnknownAuthorityError();
    if (flags & MBEDTLS_X509_BADCERT_CN_MISMATCH)
        return TrustError("x509: certificate is not valid for " + std::string(host));
    if ((flags & kTimeFlags) && (flags & ~kTimeFlags) == 0) return ClockError(at);
    char buf[512];
    int n = mbedtls_x509_crt_verify_info(buf, sizeof buf, "", flags);
    // mbedTLS ends each reason with a newline; the last is trimmed and the others become
    // semicolons, giving one line.
    std::string text(n > 0 ? base::ascii::TrimRight(std::string_view(buf, static_cast<size_t>(n))) : "unknown failure");
    std::replace(text.begin(), text.end(), '\n', ';');
    return TrustError("x509: " + text);
}

}  // namespace

Error ClockError(system_clock::time_point at) {
    return MakeError(KindClock,
                     "x509: certificate has expired or is not yet valid: current time " + parse::FormatRFC3339(at));
}

Error TrustError(std::string text) { return MakeError(KindNetwork, std::move(text)); }

Error UnknownAuthorityError() {
    Error e = TrustError("x509: certificate signed by unknown authority");
    // verifyChain goes by this mark, not by the text, when it chooses between two failures.
    e.trust = TrustFault::UnknownAuthority;
    return e;
}

WallClock ClockNotBefore(WallClock now, system_clock::time_point buildTime) {
    // An empty function would throw when called, so it is replaced before it is captured.
    if (!now) now = [] { return system_clock::now(); };
    if (buildTime.time_since_epoch().count() == 0) return now;
    // The clock is read anew on each call: until it passes the build time the build time is
    // returned, afterwards the clock itself.
    return [now, buildTime] { return std::max(now(), buildTime); };
}

Status VerifyWithRoots(const CertList& chain, const CertList& roots, std::string_view host,
                       std::optional<system_clock::time_point> at) {
    // The view need not end in a zero byte, which mbedTLS needs, so the host is copied.
    std::string cn(host);
    const std::optional<std::string> ip = ipv4(host);
    uint32_t flags = 0;
    auto* leaf = const_cast<mbedtls_x509_crt*>(chain.get());
    auto* trusted = const_cast<mbedtls_x509_crt*>(roots.get());
    system_clock::time_point when = at.value_or(system_clock::now());
    // For an address no name is passed, which makes mbedTLS skip its own name check; the next step
    // does it instead. The null before the profile means no revocation list.
    int rc = mbedtls_x509_crt_verify_with_profile(leaf, trusted, nullptr, &mbedtls_x509_crt_profile_default,
                                                  ip ? nullptr : cn.c_str(), &flags, checkTime, &when);
    if (ip && !hasIPAddress(*leaf, *ip)) flags |= MBEDTLS_X509_BADCERT_CN_MISMATCH;
    // Both are tested, because an address mismatch is added after the call and leaves rc at 0.
    if (rc == 0 && flags == 0) return {};
    if (flags == 0) return TrustError("x509: " + MbedError(rc));
    return describe(flags, host, when);
}

Status verifyChain(const std::vector<std::string>& rawCerts, std::string_view host, const TrustConfig& config) {
    if (rawCerts.empty()) return TrustError("the server sent no certificate");
    CertList chain;
    for (const std::string& der : rawCerts)
        if (auto added = chain.AddDER(der); !added.ok()) return TrustError("x509: " + added.error().Text);
    // Read once, so that both steps judge the chain at the same moment; left empty, each step
    // takes the system time itself.
    std::optional<system_clock::time_point> at;
    if (config.now) at = config.now();
    // Starts out as ok, which below also stands for "not tried", so without pinned roots the
    // system step's answer is returned.
    Status pinned;
    if (config.pinned && !config.pinned->empty()) {
        pinned = VerifyWithRoots(chain, *config.pinned, host, at);
        if (pinned.ok()) return {};
    }
    Status system = VerifyWithSystemRoots(rawCerts, host, at, config.rootsFile);
    // A chain that does reach the pinned authority is judged by that step: its wrong dates
    // mean a wrong clock, its wrong name a wrong server, though the system roots do not
    // know the authority.
    if (!system.ok() && !pinned.ok() && pinned.error().trust != TrustFault::UnknownAuthority &&
        system.error().trust == TrustFault::UnknownAuthority)
        return pinned;
    return system;
}

}  // namespace vadrelo::api
