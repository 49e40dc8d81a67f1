#include "version.hpp"

#include "build_settings.hpp"
#include "parse/rfc3339.hpp"

namespace vadrelo::main {

std::string detail::versionLine(const BuildSettings& s) {
    std::string line = "vadrelo-agent ";
    line.append(s.Version).append(" (").append(s.Flavour);
    line.append(", ").append(s.Toolchain).append(", windows/386");
    if (!s.BuildTime.empty()) line.append(", ").append(s.BuildTime);
    line.append(")");
    return line;
}

std::chrono::system_clock::time_point detail::builtAt(std::string_view buildTime) {
    const auto parsed = parse::ParseRFC3339(buildTime);
    if (!parsed) return {};
    return parse::ToTimePoint(*parsed).value_or(std::chrono::system_clock::time_point{});
}

std::string versionLine() {
    return detail::versionLine({build::kVersion, build::kBuildFlavour, build::kToolchain, build::kBuildTime});
}

std::chrono::system_clock::time_point builtAt() { return detail::builtAt(build::kBuildTime); }

}  // namespace vadrelo::main
