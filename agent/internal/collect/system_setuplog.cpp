#include "base/ascii.hpp"
#include "collect/system.hpp"
#include "winapi/line_reader.hpp"

namespace vadrelo::collect {
namespace {

constexpr size_t kMaxLogBytes = 64u << 20;
constexpr size_t kMaxLineBytes = 1u << 20;
constexpr std::string_view kMarker = "Detected boot environment:";

}  // namespace

std::optional<bool> bootEnvironmentOfLine(std::string_view line) {
    const auto at = line.find(kMarker);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view v = line.substr(at + kMarker.size());
    const std::string upper = base::ascii::Upper(base::ascii::Trim(v));
    if (upper == "EFI" || upper == "UEFI") return true;
    if (upper == "BIOS") return false;
    return std::nullopt;
}

std::optional<bool> bootEnvironmentFromSetupLog(const environment& env) {
    if (env.windir.empty()) return std::nullopt;
    winapi::LineLimits limits;
    limits.MaxLine = kMaxLineBytes;
    limits.MaxTotal = kMaxLogBytes;
    // The first answer ends the search; a missing file, a read error or an over-long line
    // before it end the reading without one, so how the reading ended does not matter.
    std::optional<bool> answer;
    (void)winapi::ReadLines(env.windir + "\\Panther\\setupact.log", limits, [&](std::string_view line) {
        answer = bootEnvironmentOfLine(line);
        return !answer.has_value();
    });
    return answer;
}

}  // namespace vadrelo::collect
