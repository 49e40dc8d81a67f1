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

// The entry of one file of a Startup folder. A shortcut is judged by its target only:
// without one the facts stay unknown, since the shortcut file itself always exists.
void folderEntry(const std::string& dir, const winapi::DirEntry& file, const std::optional<approvals>& flags,
                 entrySink& sink) {
    const std::string path = dir + "\\" + file.Name;
    const bool shortcut = parse::unicode::Lower(file.Name).ends_with(".lnk");
    const std::string target = shortcut ? shortcutCommand(path, file) : std::string();
    const std::string command = target.empty() ? quote(path) : target;
    const bool judged = !shortcut || !target.empty();
    sink.add({.Name = withoutExtension(file.Name), .Command = command, .Enabled = enabledIn(flags, file.Name)},
             judged ? command : std::string());
}

}  // namespace

Entries autostartFolders(Context& ctx, const environment& e, fileChecker& fc) {
    Entries out;
    for (const startupFolder& row : kStartupFolders) {
        const std::string dir = shellFolder(row.root, row.value);
        if (dir.empty() || !isLocalPath(dir)) continue;
        entrySink sink(out, fc, {"startup_folder", row.scope, dir, true}, MaxStartupEntries);
        const std::optional<approvals> flags = startupApproved(e, row.root, "StartupFolder");
        const auto listed = winapi::ReadDir(dir, [&](const winapi::DirEntry& file) {
            if (file.IsDir() || parse::unicode::Lower(file.Name) == "desktop.ini") return true;
            // Checked before adding, so that the second folder cannot add one more.
            if (!sink.room()) return false;
            folderEntry(dir, file, flags, sink);
            return true;
        });
        if (!listed.ok()) ctx.Fail("startup_folder", "Složku Po spuštění nelze přečíst: " + shortError(listed));
        if (sink.capped()) {
            ctx.Fail("startup_folder", CapMessage);
            break;
        }
    }
    return out;
}

}  // namespace vadrelo::collect
