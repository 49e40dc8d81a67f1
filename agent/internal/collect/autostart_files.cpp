#include "collect/autostart_files.hpp"

#include <algorithm>

#include "base/ascii.hpp"
#include "collect/local_paths.hpp"
#include "parse/command.hpp"
#include "parse/unicode.hpp"
#include "winapi/files.hpp"
#include "winapi/registry.hpp"

namespace vadrelo::collect {

inspected fileChecker::inspect(std::string_view command, bool native) {
    std::vector<std::string> candidates;
    if (std::string lib = parse::RundllTarget(command); !lib.empty()) {
        candidates.push_back(std::move(lib));
    } else {
        candidates = parse::ExeCandidates(command);
    }
    bool definite = false;
    for (const auto& c : candidates) {
        const candidatePaths cp = paths(c);
        definite = definite || cp.definite;
        for (const auto& p : cp.paths) {
            const fileFacts f = lookup(p, native);
            if (f.exists) return {f.publisher, true};
        }
    }
    if (definite) return {"", false};
    return {"", std::nullopt};
}

void fileChecker::describe(model::AutostartEntry& entry, std::string_view program, bool native) {
    if (program.empty()) return;
    inspected facts = inspect(program, native);
    entry.Publisher = std::move(facts.publisher);
    entry.FileExists = facts.exists;
}

fileChecker::candidatePaths fileChecker::paths(std::string_view candidate) {
    std::string p = parse::NormalizeNTPath(winapi::ExpandEnv(parse::TrimQuotes(candidate)), e_.windir);
    std::replace(p.begin(), p.end(), '/', '\\');
    if (p.empty() || p.find_first_of("?*%<>|\"") != std::string::npos || p.starts_with("\\\\")) return {};
    if (p.size() >= 3 && p[1] == ':' && p[2] == '\\') {
        if (!localDrive(p[0])) return {};
        return {{p}, true};
    }
    if (p.find_first_of("\\:") == std::string::npos) return {{e_.sysdir + "\\" + p, e_.windir + "\\" + p}, false};
    return {};
}

fileFacts fileChecker::lookup(const std::string& path, bool native) {
    std::string key = parse::unicode::Lower(path);
    if (native) key += "|n";
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    fileFacts f;
    const auto probe = [&] {
        f.exists = winapi::IsFile(path);
        if (f.exists) f.publisher = winapi::CompanyName(path);
    };
    if (native) {
        winapi::WithNativeFS(probe);
    } else {
        probe();
    }
    cache_.emplace(std::move(key), f);
    return f;
}

bool fileChecker::localDrive(char letter) {
    letter = base::ascii::ToUpper(letter);
    if (auto it = drives_.find(letter); it != drives_.end()) return it->second;
    const bool local = isLocalPath(std::string{letter, ':', '\\'});
    drives_.emplace(letter, local);
    return local;
}

}  // namespace vadrelo::collect
