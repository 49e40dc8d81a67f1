// Run and RunOnce keys with their StartupApproved flags, and Winlogon's shell values.
#include "collect/autostart.hpp"
#include "parse/unicode.hpp"

namespace vadrelo::collect {
namespace {

using namespace winapi;

const char* const kRunPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kRunOncePath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char* const kPolicyRunPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run";
const char* const kApprovedPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\";
const char* const kWinlogonPath = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

void setEnabled(model::AutostartEntry& entry, const std::optional<approvals>& flags, std::string_view name) {
    entry.Enabled = true;
    if (!flags) return;
    if (auto it = flags->find(parse::unicode::Lower(name)); it != flags->end()) entry.Enabled = it->second;
}

}  // namespace

std::string runKey::location() const {
    std::string p = path;
    if (view == View32) {
        if (const size_t at = p.find("SOFTWARE\\"); at != std::string::npos) p.insert(at + 9, "WOW6432Node\\");
    }
    return rootName + "\\" + p;
}

std::vector<runKey> runKeys(const environment& e) {
    std::vector<runKey> keys = {
        {HKeyLocalMachine, "HKLM", kRunPath, ViewNative, "registry_run", "machine", "Run"},
        {HKeyLocalMachine, "HKLM", kRunOncePath, ViewNative, "registry_runonce", "machine", ""},
        {HKeyLocalMachine, "HKLM", kPolicyRunPath, ViewNative, "registry_run", "machine", ""},
        {HKeyCurrentUser, "HKCU", kRunPath, ViewNative, "registry_run", "user", "Run"},
        {HKeyCurrentUser, "HKCU", kRunOncePath, ViewNative, "registry_runonce", "user", ""},
        {HKeyCurrentUser, "HKCU", kPolicyRunPath, ViewNative, "registry_run", "user", ""},
    };
    if (e.is64) {
        // From Windows 7 on the policy key is shared by both registry views: its 32-bit
        // copy would read the same values again under an invented WOW6432Node location.
        const int copies = e.atLeast(6, 1) ? 2 : 3;
        for (int i = 0; i < copies; ++i) {
            runKey copy = keys[i];
            copy.view = View32;
            if (i == 0) copy.approved = "Run32";
            keys.push_back(copy);
        }
    }
    return keys;
}

std::optional<approvals> startupApproved(const environment& e, Root root, std::string_view approved) {
    if (approved.empty() || !e.atLeast(6, 2)) return std::nullopt;
    const Key key = OpenKey(root, std::string(kApprovedPath) + std::string(approved), ViewNative);
    if (!key) return std::nullopt;
    approvals flags;
    for (const Value& v : key.Values()) {
        if (v.Data.empty()) continue;
        flags[parse::unicode::Lower(v.Name)] = (v.Data[0] & 0x01) == 0;
    }
    return flags;
}

std::string quote(std::string_view s) {
    if (s.find(' ') != std::string_view::npos && !s.starts_with('"')) return "\"" + std::string(s) + "\"";
    return std::string(s);
}

Entries autostartRegistry(Context& ctx, const environment& e, fileChecker& fc) {
    Entries out;
    for (const runKey& rk : runKeys(e)) {
        if (const Key key = OpenKey(rk.root, rk.path, rk.view)) {
            const std::optional<approvals> flags = startupApproved(e, rk.root, rk.approved);
            for (const Value& v : key.Values()) {
                std::string text(parse::unicode::Trim(v.Text()));
                if (text.empty()) continue;
                model::AutostartEntry entry;
                entry.Name = v.Name.empty() ? "(Default)" : v.Name;
                entry.Command = std::move(text);
                entry.Source = rk.source;
                entry.Scope = rk.scope;
                entry.Location = rk.location();
                setEnabled(entry, flags, v.Name);
                fc.describe(entry, entry.Command, rk.view != View32);
                out.push_back(std::move(entry));
            }
        }
        if (ctx.Expired()) break;
    }
    return out;
}

Entries autostartWinlogon(const environment& e, fileChecker& fc) {
    Entries out;
    const auto add = [&](std::string name, std::string command, bool machine) {
        model::AutostartEntry entry;
        entry.Name = std::move(name);
        entry.Command = std::move(command);
        entry.Source = "winlogon";
        entry.Scope = machine ? "machine" : "user";
        entry.Location = std::string(machine ? "HKLM\\" : "HKCU\\") + kWinlogonPath;
        entry.Enabled = true;
        fc.describe(entry, entry.Command, true);
        out.push_back(std::move(entry));
    };

    if (const Key machine = OpenKey(HKeyLocalMachine, kWinlogonPath, ViewNative)) {
        const std::string shell = machine.Text("Shell");
        if (!shell.empty() && parse::unicode::Lower(shell) != "explorer.exe") add("Shell", shell, true);
        const std::string userinit = machine.Text("Userinit");
        std::string cmp(parse::unicode::Trim(userinit));
        while (!cmp.empty() && (cmp.back() == ',' || cmp.back() == ' ')) cmp.pop_back();
        cmp = parse::unicode::Lower(cmp);
        if (!userinit.empty() && cmp != "userinit.exe" && cmp != parse::unicode::Lower(e.sysdir) + "\\userinit.exe")
            add("Userinit", userinit, true);
    }
    if (const Key user = OpenKey(HKeyCurrentUser, kWinlogonPath, ViewNative)) {
        const std::string shell = user.Text("Shell");
        if (!shell.empty()) add("Shell", shell, false);
    }
    return out;
}

}  // namespace vadrelo::collect
