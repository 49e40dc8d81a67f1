#include "collect/system.hpp"
#include "winapi/files.hpp"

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
    const char* ws = " \t\r\n\v\f";
    const auto b = v.find_first_not_of(ws);
    if (b == std::string_view::npos) return std::nullopt;
    v = v.substr(b, v.find_last_not_of(ws) - b + 1);
    std::string upper(v);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper == "EFI" || upper == "UEFI") return true;
    if (upper == "BIOS") return false;
    return std::nullopt;
}

std::optional<bool> bootEnvironmentFromSetupLog(const environment& env) {
    if (env.windir.empty()) return std::nullopt;
    const winapi::FileData file = winapi::ReadFileBytes(env.windir + "\\Panther\\setupact.log", kMaxLogBytes);
    if (file.Err) return std::nullopt;
    const std::string_view data = file.Bytes;
    for (size_t pos = 0; pos < data.size();) {
        size_t end = data.find('\n', pos);
        if (end == std::string_view::npos) end = data.size();
        if (end - pos > kMaxLineBytes) return std::nullopt;
        if (const auto answer = bootEnvironmentOfLine(data.substr(pos, end - pos))) return answer;
        pos = end + 1;
    }
    return std::nullopt;
}

}  // namespace vadrelo::collect
