#include "command_line.hpp"

namespace vadrelo::main {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<std::vector<std::string>> SplitPlainCommandLine(std::string_view line) {
    // The program name ends at the next quote when it begins with one, else at the first
    // blank; no escapes apply to it.
    std::size_t i = 0;
    if (!line.empty() && line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        if (close == std::string_view::npos) return std::vector<std::string>{};
        i = close + 1;
        // Text glued to the closing quote starts the first argument for the system: leave
        // that case to it.
        if (i < line.size() && !blank(line[i])) return std::nullopt;
    } else {
        while (i < line.size() && !blank(line[i])) ++i;
    }
    const std::string_view rest = line.substr(i);
    if (rest.find('"') != std::string_view::npos) return std::nullopt;
    std::vector<std::string> out;
    for (std::size_t p = 0; p < rest.size();) {
        if (blank(rest[p])) {
            ++p;
            continue;
        }
        std::size_t end = p;
        while (end < rest.size() && !blank(rest[end])) ++end;
        out.emplace_back(rest.substr(p, end - p));
        p = end;
    }
    return out;
}

}  // namespace vadrelo::main
