#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vadrelo::app {

// "vadrelo-agent 0.1.0 (legacy, <toolchain>, windows/386[, <build time>])"
std::string versionLine();

// The build time; the zero time point when the setting is empty or not RFC 3339.
std::chrono::system_clock::time_point builtAt();

// RFC 3339 date-time ("2026-12-20T14:21:04Z", fractions and numeric offsets allowed).
std::optional<std::chrono::system_clock::time_point> parseRFC3339(std::string_view text);

}  // namespace vadrelo::app
