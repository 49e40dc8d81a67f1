/*
 * Takes web addresses apart with libcurl's URL parser, applies its own rules to the parts and
 * writes the address out again. ParseServer yields a URL whose text and path JoinURL later
 * extends, and PathEscape prepares a single segment for such a path. SafeReportURL applies
 * stricter rules to an address meant for display and answers with empty text instead of an error.
 * Both checks also read the raw text, since curl's parts no longer show some oddities of the
 * input.
 */
#include "api/url.hpp"

#include <curl/curl.h>

#include <string>
#include <string_view>

#include "base/ascii.hpp"
#include "base/scoped.hpp"

namespace vadrelo::api {
namespace {

struct UrlTraits {
    using Handle = CURLU*;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { curl_url_cleanup(h); }
};
using UrlHandle = base::Scoped<UrlTraits>;

// Strings from curl_url_get belong to the caller and must go back through curl_free, not free or
// delete.
struct CurlStringTraits {
    using Handle = char*;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { curl_free(h); }
};

// Reads one part; absent parts read as empty.
std::string part(CURLU* u, CURLUPart which, unsigned flags = 0) {
    base::Scoped<CurlStringTraits> s;
    // curl reports an absent part as an error code, so absence and failure look the same to
    // callers.
    if (curl_url_get(u, which, s.Receive(), flags) != CURLUE_OK || !s) return {};
    return s.Get();
}

// curl keeps the brackets of an IPv6 literal: "[::1]" becomes "::1". The size test keeps front and
// back off an empty host.
std::string stripBrackets(std::string host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    return host;
}

// Lets schemes unknown to curl through the parser, so that the callers' own scheme checks decide.
const unsigned kParseFlags = CURLU_NON_SUPPORT_SCHEME;

// The authority as written: curl also accepts "https:/host" and "https:///host", which
// have no host in the URL standard's sense, so those give the empty text.
std::string_view authority(std::string_view raw, std::string_view scheme) {
    // Only the length of scheme counts, so curl's lower-case "https" also skips "HTTPS" in raw.
    // The min keeps substr from throwing when raw is shorter.
    std::string_view rest = raw.substr(std::min(raw.size(), scheme.size()));
    if (rest.substr(0, 3) != "://" || rest.size() < 4 || rest[3] == '/') return {};
    rest.remove_prefix(3);
    return rest.substr(0, rest.find_first_of("/?#"));
}

// curl drops an empty user part ("https://@host"), so the authority is looked at as well.
bool hasUserInfo(CURLU* u, std::string_view authority) {
    if (!part(u, CURLUPART_USER).empty() || !part(u, CURLUPART_PASSWORD).empty()) return true;
    return authority.find('@') != std::string_view::npos;
}

// Every byte that keep refuses written as %XX.
template <class Keep>
std::string percentEncoded(std::string_view text, Keep keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned bytes keep the table index within 0 to 15: 0xC3 gives "%C3", where a negative char
    // would index before kHex.
    for (unsigned char c : text) {
        if (keep(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace

Result<URL> ParseServer(std::string_view text) {
    std::string raw(base::ascii::Trim(text));
    UrlHandle u(curl_url());
    if (!u) return MakeError(KindProtocol, "out of memory");
    CURLUcode rc = curl_url_set(u.Get(), CURLUPART_URL, raw.c_str(), kParseFlags);
    if (rc != CURLUE_OK) return MakeError(KindProtocol, std::string("parse \"") + raw + "\": " + curl_url_strerror(rc));

    URL out;
    out.scheme = part(u.Get(), CURLUPART_SCHEME);
    out.host = stripBrackets(part(u.Get(), CURLUPART_HOST));
    std::string_view auth = authority(raw, out.scheme);
    if ((out.scheme != "http" && out.scheme != "https") || out.host.empty() || auth.empty())
        return MakeError(KindProtocol, "the server address must start with http:// or https://");
    if (hasUserInfo(u.Get(), auth)) return MakeError(KindProtocol, "the server address must not contain a user name");
    out.port = part(u.Get(), CURLUPART_PORT);

    // curl reports "/" when no path was given, which the loop reduces to empty; "/a/b//" becomes
    // "/a/b".
    std::string path = part(u.Get(), CURLUPART_PATH);
    while (!path.empty() && path.back() == '/') path.pop_back();
    out.path = path;
    // A null value removes the part. This and the trimmed path must be set before the address is
    // read back, or text would still carry them.
    curl_url_set(u.Get(), CURLUPART_QUERY, nullptr, 0);
    curl_url_set(u.Get(), CURLUPART_FRAGMENT, nullptr, 0);
    curl_url_set(u.Get(), CURLUPART_PATH, path.empty() ? "/" : path.c_str(), 0);
    out.text = part(u.Get(), CURLUPART_URL);
    // curl writes an empty path as "/". Dropping it lets text end without a slash, as it does with
    // a longer path.
    if (path.empty() && !out.text.empty() && out.text.back() == '/') out.text.pop_back();
    return out;
}

std::string SafeReportURL(std::string_view url, std::string_view serverScheme) {
    std::string raw(base::ascii::Trim(url));
    if (raw.empty() || raw.size() > 2000) return {};
    for (unsigned char c : raw) {
        // Trim has removed the outer white space, so a space or control byte found here is inside
        // the address. Bytes from 0x80 up pass and are dealt with below.
        if (c <= 0x20 || c == 0x7F) return {};
        switch (c) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '|': return {};
        default: break;
        }
    }
    UrlHandle u(curl_url());
    if (!u || curl_url_set(u.Get(), CURLUPART_URL, raw.c_str(), kParseFlags) != CURLUE_OK) return {};
    std::string scheme = part(u.Get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https") return {};
    // A server reached over https may not hand out a plain http report; an http server may name
    // either.
    if (serverScheme == "https" && scheme != "https") return {};
    std::string_view auth = authority(raw, scheme);
    if (part(u.Get(), CURLUPART_HOST).empty() || auth.empty()) return {};
    if (hasUserInfo(u.Get(), auth)) return {};
    // The address is shown and opened in a browser: a host outside ASCII could imitate a
    // known name, and raw bytes past ASCII must not reach the console, so the host must be
    // ASCII and everything else is written out percent-encoded.
    for (unsigned char c : part(u.Get(), CURLUPART_HOST)) {
        if (c >= 0x80) return {};
    }
    // "%" is kept, so existing escapes are not encoded twice.
    return percentEncoded(part(u.Get(), CURLUPART_URL), [](unsigned char c) { return c < 0x80; });
}

Result<std::string> JoinURL(const URL& base, std::string_view path) {
    UrlHandle u(curl_url());
    if (!u) return MakeError(KindProtocol, "out of memory");
    // No slash is added between the two: base path "/a" with "/v1" gives "/a/v1", but with "v1"
    // gives "/av1". The result replaces the path already in base.text.
    std::string full = base.path + std::string(path);
    if (curl_url_set(u.Get(), CURLUPART_URL, base.text.c_str(), kParseFlags) != CURLUE_OK ||
        curl_url_set(u.Get(), CURLUPART_PATH, full.c_str(), 0) != CURLUE_OK)
        return MakeError(KindProtocol, "cannot build the address for " + std::string(path));
    std::string out = part(u.Get(), CURLUPART_URL);
    if (out.empty()) return MakeError(KindProtocol, "cannot build the address for " + std::string(path));
    return out;
}

// "/" and "%" are escaped as well, so pass one unescaped segment, not a whole path or text escaped
// before.
std::string PathEscape(std::string_view segment) {
    return percentEncoded(segment, [](unsigned char c) {
        const char ch = static_cast<char>(c);
        return base::ascii::IsAlpha(ch) || base::ascii::IsDigit(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~';
    });
}

}  // namespace vadrelo::api
