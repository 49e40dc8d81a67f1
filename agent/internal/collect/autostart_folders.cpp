// Programs in the Startup folders of the user and of all users; shortcuts are read for
// what they really start.
#include "collect/autostart.hpp"
#include "collect/local_paths.hpp"
#include "parse/lnk.hpp"
#include "parse/unicode.hpp"
#include "winapi/codepage.hpp"
#include "winapi/files.hpp"

namespace vadrelo::collect {
namespace {

constexpr size_t kMaxFolderEntries = 500;
constexpr size_t kMaxShortcutBytes = 1024 * 1024;

struct startupFolder {
    winapi::Root root;
    const char* value;
    const char* scope;
};
constexpr startupFolder kStartupFolders[] = {
    {winapi::HKeyCurrentUser, "Startup", "user"},
    {winapi::HKeyLocalMachine, "Common Startup", "machine"},
};

std::string withoutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The shortcut's target and arguments; empty when it cannot be read or names no target.
// ANSI paths are decoded with the system's code page, as the shell decodes them.
std::string shortcutCommand(const std::string& path, const winapi::DirEntry& entry) {
    if (entry.Size > static_cast<int64_t>(kMaxShortcutBytes)) return {};
    const auto data = readFileLimited(path, kMaxShortcutBytes);
    if (!data) return {};
    auto sc = parse::Lnk(*data, winapi::AnsiText);
    if (!sc || sc->Target.empty()) return {};
    std::string command = quote(sc->Target);
    if (!sc->Arguments.empty()) command += " " + sc->Arguments;
    return command;
}

}  // namespace

Entries autostartFolders(Context& ctx, const environment& e, fileChecker& fc) {
    Entries out;
    bool capped = false;
    for (const startupFolder& row : kStartupFolders) {
        if (capped) break;
        const std::string dir = shellFolder(row.root, row.value);
        if (dir.empty() || !isLocalPath(dir)) continue;
        const std::optional<approvals> flags = startupApproved(e, row.root, "StartupFolder");
        const auto listed = winapi::ReadDir(dir, [&](const winapi::DirEntry& entry) {
            if (entry.IsDir()) return true;
            const std::string lowerName = parse::unicode::Lower(entry.Name);
            if (lowerName == "desktop.ini") return true;
            // Checked before adding, so that the second folder cannot add one more.
            if (out.size() >= kMaxFolderEntries) {
                capped = true;
                return false;
            }
            const std::string path = dir + "\\" + entry.Name;
            model::AutostartEntry a;
            a.Name = withoutExtension(entry.Name);
            a.Command = quote(path);
            // A shortcut is judged by its target only: without one the facts stay unknown,
            // since the shortcut file itself always exists.
            const bool shortcut = lowerName.ends_with(".lnk");
            std::string target = shortcut ? shortcutCommand(path, entry) : std::string();
            const bool judged = !shortcut || !target.empty();
            if (!target.empty()) a.Command = std::move(target);
            a.Source = "startup_folder";
            a.Scope = row.scope;
            a.Location = dir;
            a.Enabled = true;
            if (flags) {
                if (auto it = flags->find(lowerName); it != flags->end()) a.Enabled = it->second;
            }
            if (judged) fc.describe(a, a.Command, true);
            out.push_back(std::move(a));
            return true;
        });
        if (!listed.ok()) ctx.Fail("startup_folder", "Složku Po spuštění nelze přečíst: " + shortError(listed));
    }
    if (capped) ctx.Fail("startup_folder", capMessage);
    return out;
}

}  // namespace vadrelo::collect
