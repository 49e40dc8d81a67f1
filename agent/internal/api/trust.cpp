#include "api/trust.hpp"

#include <algorithm>
#include <cstdio>

namespace vadrelo::api {
namespace {

using std::chrono::system_clock;
using sys_seconds = std::chrono::sys_seconds;

sys_seconds toTime(const mbedtls_x509_time& t) {
    using namespace std::chrono;
    auto day = sys_days{year{t.year} / month{static_cast<unsigned>(t.mon)} / static_cast<unsigned>(t.day)};
    return day + hours{t.hour} + minutes{t.min} + seconds{t.sec};
}

std::string rfc3339(system_clock::time_point at) {
    using namespace std::chrono;
    auto secs = floor<seconds>(at);
    auto day = floor<days>(secs);
    year_month_day ymd{day};
    hh_mm_ss hms{secs - day};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buf;
}

constexpr uint32_t kTimeFlags = MBEDTLS_X509_BADCERT_EXPIRED | MBEDTLS_X509_BADCERT_FUTURE;

// Replaces mbedTLS's own validity check (system time) by the given clock.
int checkTime(void* ctx, mbedtls_x509_crt* crt, int, uint32_t* flags) {
    auto at = static_cast<const system_clock::time_point*>(ctx);
    *flags &= ~kTimeFlags;
    if (*at < toTime(crt->valid_from)) *flags |= MBEDTLS_X509_BADCERT_FUTURE;
    if (*at > toTime(crt->valid_to)) *flags |= MBEDTLS_X509_BADCERT_EXPIRED;
    return 0;
}

std::string describe(uint32_t flags, std::string_view host, system_clock::time_point at) {
    if (flags & kTimeFlags) return ClockErrorText(at);
    if (flags & MBEDTLS_X509_BADCERT_CN_MISMATCH)
        return "x509: certificate is not valid for " + std::string(host);
    if (flags & MBEDTLS_X509_BADCERT_NOT_TRUSTED) return "x509: certificate signed by unknown authority";
    char buf[512];
    int n = mbedtls_x509_crt_verify_info(buf, sizeof buf, "", flags);
    std::string text = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("unknown failure");
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::replace(text.begin(), text.end(), '\n', ';');
    return "x509: " + text;
}

}  // namespace

std::string ClockErrorText(system_clock::time_point at) {
    return "x509: certificate has expired or is not yet valid: current time " + rfc3339(at);
}

WallClock ClockNotBefore(WallClock now, system_clock::time_point buildTime) {
    if (!now) now = [] { return system_clock::now(); };
    if (buildTime.time_since_epoch().count() == 0) return now;
    return [now, buildTime] { return std::max(now(), buildTime); };
}

std::optional<std::string> VerifyWithRoots(const CertList& chain, const CertList& roots, std::string_view host,
                                           std::optional<system_clock::time_point> at) {
    std::string cn(host);
    uint32_t flags = 0;
    auto* leaf = const_cast<mbedtls_x509_crt*>(chain.get());
    auto* trusted = const_cast<mbedtls_x509_crt*>(roots.get());
    system_clock::time_point when = at.value_or(system_clock::now());
    int rc = mbedtls_x509_crt_verify_with_profile(leaf, trusted, nullptr, &mbedtls_x509_crt_profile_default,
                                                  cn.c_str(), &flags, checkTime, &when);
    if (rc == 0 && flags == 0) return std::nullopt;
    if (flags == 0) return "x509: " + MbedError(rc);
    return describe(flags, host, when);
}

std::optional<std::string> verifyChain(const std::vector<std::string>& rawCerts, std::string_view host,
                                       const TrustConfig& config) {
    if (rawCerts.empty()) return std::string("the server sent no certificate");
    CertList chain;
    for (const std::string& der : rawCerts)
        if (auto err = chain.AddDER(der)) return "x509: " + *err;
    std::optional<system_clock::time_point> at;
    if (config.now) at = config.now();
    if (config.pinned && !config.pinned->empty() && !VerifyWithRoots(chain, *config.pinned, host, at)) return std::nullopt;
    return VerifyWithSystemRoots(rawCerts, host, at, config.rootsFile);
}

}  // namespace vadrelo::api
