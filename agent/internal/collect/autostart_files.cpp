/*
 * Turns an autostart command into candidate programs, resolves these to full paths on local disks
 * and reports the first file that exists. inspect drives the work: paths decides what may be
 * probed at all, lookup reads the disk once per path and view, and localDrive classifies each
 * drive letter once. Both caches live as long as the checker, so later changes on disk go unseen.
 */
#include "collect/autostart_files.hpp"

#include <algorithm>

#include "base/ascii.hpp"
#include "collect/local_paths.hpp"
#include "parse/command.hpp"
#include "parse/launch.hpp"
#include "parse/unicode.hpp"
#include "winapi/files.hpp"
#include "winapi/registry.hpp"

namespace vadrelo::collect {

inspected fileChecker::inspect(std::string_view command, bool native) {
    // What a launcher (cmd, a script host, a comma list) starts is judged, not the launcher.
    const std::string started = parse::StartedCommand(command);
    std::vector<std::string> candidates;
    // For rundll32 the library is judged: "rundll32.exe shell32.dll,Control_RunDLL" yields
    // shell32.dll.
    if (std::string lib = parse::RundllTarget(started); !lib.empty()) {
        candidates.push_back(std::move(lib));
    } else {
        candidates = parse::ExeCandidates(started);
    }
    // One definite candidate is enough to turn "nothing found" into false; bare names alone leave
    // the answer absent.
    bool definite = false;
    for (const auto& c : candidates) {
        const candidatePaths cp = paths(c, native);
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

namespace {

// s with the variables %ProgramFiles% and %CommonProgramFiles% replaced by the native folders
// (when known); other references are left whole for the system's expansion, which pairs
// percent signs the same way.
std::string withNativeFolders(std::string_view s, const environment& e) {
    std::string out;
    while (!s.empty()) {
        const size_t open = s.find('%');
        // Pairs run strictly left to right: in "%Unknown%ProgramFiles%\x" the first pair is
        // %Unknown%, the last percent sign stays alone, and ProgramFiles is not replaced.
        const size_t close = open == std::string_view::npos ? open : s.find('%', open + 1);
        if (close == std::string_view::npos) break;
        out.append(s.substr(0, open));
        const std::string_view name = s.substr(open + 1, close - open - 1);
        if (base::ascii::EqualFold(name, "ProgramFiles") && !e.programFilesNative.empty()) {
            out += e.programFilesNative;
        } else if (base::ascii::EqualFold(name, "CommonProgramFiles") && !e.commonFilesNative.empty()) {
            out += e.commonFilesNative;
        } else {
            out.append(s.substr(open, close - open + 1));
        }
        s.remove_prefix(close + 1);
    }
    out.append(s);
    return out;
}

}  // namespace

fileChecker::candidatePaths fileChecker::paths(std::string_view candidate, bool native) {
    std::string unquoted = parse::TrimQuotes(candidate);
    // Must come before ExpandEnv, which would fill in the folders of this process's own
    // environment, the x86 ones in a 32-bit process.
    if (native && e_.is64) unquoted = withNativeFolders(unquoted, e_);
    std::string p = parse::NormalizeNTPath(winapi::ExpandEnv(unquoted), e_.windir);
    std::replace(p.begin(), p.end(), '/', '\\');
    // A percent sign left here means a variable did not expand. Network paths have to drop out
    // before the next step, which would take them for rooted ones.
    if (p.empty() || p.find_first_of("?*%<>|\"") != std::string::npos || p.starts_with("\\\\")) return {};
    // A rooted path without a drive names the system drive, where Windows resolves it for
    // programs it starts itself.
    if (p.starts_with('\\')) p = e_.systemDrive + p;
    if (p.size() >= 3 && p[1] == ':' && p[2] == '\\') {
        // Not definite, so a program on a network or optical drive counts as unknown, not missing.
        if (!localDrive(p[0])) return {};
        return {{p}, true};
    }
    // A bare name may also be found elsewhere on the search path, so missing from both folders
    // proves nothing.
    if (p.find_first_of("\\:") == std::string::npos) return {{e_.sysdir + "\\" + p, e_.windir + "\\" + p}, false};
    return {};
}

fileFacts fileChecker::lookup(const std::string& path, bool native) {
    std::string key = parse::unicode::Lower(path);
    // The suffix cannot clash with a path from paths(), which rejects any holding "|".
    if (native) key += "|n";
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    fileFacts f;
    const auto probe = [&] {
        f.exists = winapi::IsFile(path);
        if (f.exists) f.publisher = winapi::CompanyName(path);
    };
    // Existence and publisher are read inside one probe, so both come from the same view.
    if (native) {
        winapi::WithNativeFS(probe);
    } else {
        probe();
    }
    // Misses are kept too.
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
