// Run and RunOnce keys with their StartupApproved flags, and Winlogon's shell values.
#include <algorithm>

#include "collect/autostart.hpp"
#include "parse/command.hpp"
#include "parse/unicode.hpp"

namespace vadrelo::collect {
namespace {

using winapi::ExpandEnv;
using winapi::HKeyCurrentUser;
using winapi::HKeyLocalMachine;
using winapi::Key;
using winapi::OpenKey;
using winapi::Root;
using winapi::Value;
using winapi::View32;
using winapi::ViewNative;

const char* const kRunPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kRunOncePath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char* const kPolicyRunPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run";
const char* const kApprovedPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\";
const char* const kWinlogonPath = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

constexpr size_t kBudgetEvery = 128;

// Reads one Run key into sink; false when the budget ran out inside it.
bool readRunKey(Context& ctx, const environment& e, const runKey& rk, entrySink& sink) {
    const Key key = OpenKey(rk.root, rk.path, rk.view);
    if (!key) return true;
    const std::optional<approvals> flags = startupApproved(e, rk.root, rk.approved);
    const std::vector<Value> values = key.Values();
    for (size_t i = 0; i < values.size(); ++i) {
        if (ctx.ExpiredAtStep(i, kBudgetEvery)) return false;
        if (!sink.room()) break;
        const Value& v = values[i];
        const std::string text(parse::unicode::Trim(v.Text()));
        if (text.empty()) continue;
        const std::string name = v.Name.empty() ? "(Default)" : v.Name;
        sink.add({.Name = name, .Command = text, .Enabled = enabledIn(flags, v.Name)}, text);
    }
    return true;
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

bool enabledIn(const std::optional<approvals>& flags, std::string_view name) {
    if (!flags) return true;
    const auto it = flags->find(parse::unicode::Lower(name));
    return it == flags->end() || it->second;
}

std::string quote(std::string_view s) {
    if (s.find(' ') != std::string_view::npos && !s.starts_with('"')) return "\"" + std::string(s) + "\"";
    return std::string(s);
}

Entries autostartRegistry(Context& ctx, const environment& e, fileChecker& fc) {
    Entries out;
    bool timedOut = false;
    bool capped[2] = {false, false};  // the sources a cap stopped: Run, RunOnce
    for (const runKey& rk : runKeys(e)) {
        // Each key's share, within what is left of the share of all Run keys.
        const size_t cap = std::min(out.size() + MaxRunKeyEntries, MaxRunEntries);
        entrySink sink(out, fc, {rk.source, rk.scope, rk.location(), rk.view != View32}, cap);
        timedOut = !readRunKey(ctx, e, rk, sink);
        capped[rk.source == "registry_runonce"] |= sink.capped();
        if (timedOut) break;
    }
    if (capped[0]) ctx.Fail("registry_run", CapMessage);
    if (capped[1]) ctx.Fail("registry_runonce", CapMessage);
    if (timedOut) ctx.Fail("registry_run", "Časový limit vypršel, seznam položek klíčů Run není úplný.");
    return out;
}

namespace {

// Whether one program of a Winlogon list is the Windows folder's own file (dir\file), in
// whatever spelling: bare, expanded, quoted, any case.
bool isWindowsProgram(std::string_view piece, const environment& e, std::string_view dir, std::string_view file) {
    std::string p = parse::NormalizeNTPath(ExpandEnv(parse::TrimQuotes(piece)), e.windir);
    if (p.starts_with('\\') && !p.starts_with("\\\\")) p = e.systemDrive + p;
    p = parse::unicode::Lower(p);
    return p == file || p == parse::unicode::Lower(std::string(dir) + "\\" + std::string(file));
}

// Winlogon starts every program of a comma list. The first that is not the Windows
// program is the one to judge; empty when all are.
std::string payloadOf(std::string_view list, const environment& e, std::string_view dir, std::string_view file) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view piece = parse::unicode::Trim(list.substr(0, comma));
        if (!piece.empty() && !isWindowsProgram(piece, e, dir, file)) return std::string(piece);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return {};
}

}  // namespace

Entries autostartWinlogon(const environment& e, fileChecker& fc) {
    Entries out;
    entrySink machineSink(out, fc, {"winlogon", "machine", std::string("HKLM\\") + kWinlogonPath, true}, NoCap);
    if (const Key machine = OpenKey(HKeyLocalMachine, kWinlogonPath, ViewNative)) {
        // The defaults (the Windows folder's explorer, the system folder's userinit) pass in
        // any spelling; anything else in the list is reported and judged by itself.
        const std::string shell = machine.Text("Shell");
        if (const std::string payload = payloadOf(shell, e, e.windir, "explorer.exe"); !payload.empty())
            machineSink.add({.Name = "Shell", .Command = shell, .Enabled = true}, payload);
        const std::string userinit = machine.Text("Userinit");
        if (const std::string payload = payloadOf(userinit, e, e.sysdir, "userinit.exe"); !payload.empty())
            machineSink.add({.Name = "Userinit", .Command = userinit, .Enabled = true}, payload);
    }
    entrySink userSink(out, fc, {"winlogon", "user", std::string("HKCU\\") + kWinlogonPath, true}, NoCap);
    if (const Key user = OpenKey(HKeyCurrentUser, kWinlogonPath, ViewNative)) {
        const std::string shell = user.Text("Shell");
        if (!shell.empty()) {
            const std::string payload = payloadOf(shell, e, e.windir, "explorer.exe");
            userSink.add({.Name = "Shell", .Command = shell, .Enabled = true}, payload.empty() ? shell : payload);
        }
    }
    return out;
}

}  // namespace vadrelo::collect
