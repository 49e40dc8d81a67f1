#pragma once

#include <string>
#include <string_view>

#include "api/error.hpp"

namespace vadrelo::api {

// A server address as the client uses it: scheme and host always set, path without
// trailing slashes, no query or fragment.
struct URL {
    std::string scheme;
    std::string host;  // without brackets for IPv6 literals
    std::string port;  // empty when not given
    std::string path;
    std::string text;  // the whole address written out again
};

Result<URL> ParseServer(std::string_view text);

// The report address when it is safe to show and open, else the empty text.
std::string SafeReportURL(std::string_view url, std::string_view serverScheme);

// base with path appended to its path.
Result<std::string> JoinURL(const URL& base, std::string_view path);

// Percent-escapes everything but unreserved characters, for one path segment.
std::string PathEscape(std::string_view segment);

}  // namespace vadrelo::api
