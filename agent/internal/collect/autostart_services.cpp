// Automatically started Win32 services: the service manager's list and state, each
// service's settings from its registry key.
#include <map>

#include "collect/autostart.hpp"
#include "parse/unicode.hpp"
#include "winapi/files.hpp"
#include "winapi/services.hpp"

namespace vadrelo::collect {
namespace {

const char* const kServicesPath = "SYSTEM\\CurrentControlSet\\Services";
constexpr size_t kBudgetEvery = 64;
// The services' fair share of the section's list (see the Run keys' shares).
constexpr size_t kMaxServiceEntries = 1000;
constexpr uint64_t kStartAuto = 2;
constexpr uint64_t kWin32OwnProcess = 0x10;
constexpr uint64_t kWin32ShareProcess = 0x20;
// A per-user service template (user-service bit without the instance bit) never runs by
// itself: Windows starts a copy per logon, which is listed instead.
constexpr uint64_t kUserService = 0x40;
constexpr uint64_t kUserServiceInstance = 0x80;

struct known {
    std::string display;
    std::optional<bool> running;
};

bool isTemplate(uint64_t type) { return (type & kUserService) != 0 && (type & kUserServiceInstance) == 0; }

// A display name that is a resource reference ("@file,-id") resolved; empty when it does not.
std::string displayName(const std::string& display) {
    if (!display.starts_with('@')) return display;
    const std::optional<std::string> text = winapi::LoadIndirectString(display);
    if (!text || text->starts_with('@')) return {};
    return std::string(parse::unicode::Trim(*text));
}

}  // namespace

Entries autostartServices(Context& ctx, const environment&, fileChecker& fc) {
    Entries out;
    const winapi::Key services = winapi::OpenKey(winapi::HKeyLocalMachine, kServicesPath, winapi::ViewNative);
    if (!services) {
        ctx.Fail("services", "Seznam služeb nelze přečíst: " + shortError(services.Error()));
        return out;
    }

    std::vector<std::string> names;
    std::map<std::string, known> manager;
    const winapi::ServiceList listed = winapi::Services();
    if (listed.ok()) {
        for (const auto& s : *listed) {
            names.push_back(s.Name);
            manager[parse::unicode::Lower(s.Name)] = {s.DisplayName, s.Running};
        }
    } else {
        ctx.Fail("services", "Stav služeb nelze zjistit: " + shortError(listed.error()));
        names = services.SubKeys();
    }

    for (size_t i = 0; i < names.size(); ++i) {
        if (ctx.ExpiredAtStep(i, kBudgetEvery)) {
            ctx.Fail("services", "Časový limit vypršel, seznam služeb není úplný.");
            break;
        }
        const std::string& name = names[i];
        const winapi::Key key = services.OpenSubKey(name, winapi::ViewNative);
        if (!key) continue;
        const auto start = key.Int("Start");
        const auto type = key.Int("Type");
        if (!start || *start != kStartAuto || !type || (*type & (kWin32OwnProcess | kWin32ShareProcess)) == 0) continue;
        if (isTemplate(*type)) continue;
        if (out.size() >= kMaxServiceEntries) {
            ctx.Fail("services", capMessage);
            break;
        }

        model::AutostartEntry a;
        a.Command = key.Text("ImagePath");
        a.ServiceStart = key.Int("DelayedAutostart") == std::optional<uint64_t>(1) ? "auto_delayed" : "auto";
        std::string program = a.Command;
        if (parse::unicode::Lower(a.Command).find("svchost") != std::string::npos) {
            std::string dll = key.OpenSubKey("Parameters", winapi::ViewNative).Text("ServiceDll");
            if (dll.empty()) dll = key.Text("ServiceDll");
            if (!dll.empty()) program = "\"" + dll + "\"";
        }
        const auto it = manager.find(parse::unicode::Lower(name));
        a.Name = it != manager.end() ? displayName(it->second.display) : std::string();
        if (a.Name.empty()) a.Name = name;
        if (it != manager.end()) a.ServiceRunning = it->second.running;
        a.Source = "service";
        a.Scope = "machine";
        a.Location = std::string("HKLM\\") + kServicesPath + "\\" + name;
        a.Enabled = true;
        fc.describe(a, program, true);
        out.push_back(std::move(a));
    }
    return out;
}

}  // namespace vadrelo::collect
