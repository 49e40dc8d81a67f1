#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace vadrelo::main {

// "vadrelo-agent 0.1.0 (legacy, <toolchain>, windows/386[, <build time>])"
std::string versionLine();

// The build time; the zero time point when the setting is empty or not RFC 3339.
std::chrono::system_clock::time_point builtAt();

namespace detail {
struct BuildSettings {
    std::string_view Version, Flavour, Toolchain, BuildTime;
};
std::string versionLine(const BuildSettings& settings);
std::chrono::system_clock::time_point builtAt(std::string_view buildTime);
}  // namespace detail

}  // namespace vadrelo::main
