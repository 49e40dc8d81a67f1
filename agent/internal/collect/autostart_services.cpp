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

// Whether Windows starts the service by itself: automatic start, a Win32 service, no template.
bool startsItself(const winapi::Key& key) {
    const auto start = key.Int("Start");
    const auto type = key.Int("Type");
    if (!start || *start != kStartAuto || !type || (*type & (kWin32OwnProcess | kWin32ShareProcess)) == 0) return false;
    return (*type & kUserService) == 0 || (*type & kUserServiceInstance) != 0;
}

// A display name that is a resource reference ("@file,-id") resolved; empty when it does not.
std::string displayName(const std::string& display) {
    if (!display.starts_with('@')) return display;
    const std::optional<std::string> text = winapi::LoadIndirectString(display);
    if (!text || text->starts_with('@')) return {};
    return std::string(parse::unicode::Trim(*text));
}

using knownServices = std::map<std::string, known>;

// The names to examine in the service manager's order, with what it knows of each; when it
// cannot be asked, the Services key's subkeys, of which nothing is known.
std::vector<std::string> serviceNames(Context& ctx, const winapi::Key& services, knownServices& manager) {
    const winapi::ServiceList listed = winapi::Services();
    if (!listed.ok()) {
        ctx.Fail("services", "Stav služeb nelze zjistit: " + shortError(listed.error()));
        return services.SubKeys();
    }
    std::vector<std::string> names;
    for (const auto& s : *listed) {
        names.push_back(s.Name);
        manager[parse::unicode::Lower(s.Name)] = {s.DisplayName, s.Running};
    }
    return names;
}

// The program to judge: the image, or the library a svchost service loads when it names one.
std::string serviceProgram(const winapi::Key& key, const std::string& image) {
    if (parse::unicode::Lower(image).find("svchost") == std::string::npos) return image;
    std::string dll = key.OpenSubKey("Parameters", winapi::ViewNative).Text("ServiceDll");
    if (dll.empty()) dll = key.Text("ServiceDll");
    return dll.empty() ? image : "\"" + dll + "\"";
}

// The entry of one kept service.
void serviceEntry(const winapi::Key& key, const std::string& name, const knownServices& manager, entrySink& sink) {
    const std::string command = key.Text("ImagePath");
    const auto it = manager.find(parse::unicode::Lower(name));
    const known facts = it != manager.end() ? it->second : known{};
    const std::string display = displayName(facts.display);
    sink.add({.Name = display.empty() ? name : display,
              .Command = command,
              .Enabled = true,
              .ServiceStart = key.Int("DelayedAutostart") == std::optional<uint64_t>(1) ? "auto_delayed" : "auto",
              .ServiceRunning = facts.running},
             serviceProgram(key, command), name);
}

}  // namespace

Entries autostartServices(Context& ctx, const environment&, fileChecker& fc) {
    Entries out;
    const winapi::Key services = winapi::OpenKey(winapi::HKeyLocalMachine, kServicesPath, winapi::ViewNative);
    if (!services) {
        ctx.Fail("services", "Seznam služeb nelze přečíst: " + shortError(services.Error()));
        return out;
    }
    knownServices manager;
    const std::vector<std::string> names = serviceNames(ctx, services, manager);
    entrySink sink(out, fc, {"service", "machine", std::string("HKLM\\") + kServicesPath, true}, MaxServiceEntries);
    for (size_t i = 0; i < names.size(); ++i) {
        if (ctx.ExpiredAtStep(i, kBudgetEvery)) {
            ctx.Fail("services", "Časový limit vypršel, seznam služeb není úplný.");
            break;
        }
        const winapi::Key key = services.OpenSubKey(names[i], winapi::ViewNative);
        if (!key || !startsItself(key)) continue;
        if (!sink.room()) {
            ctx.Fail("services", CapMessage);
            break;
        }
        serviceEntry(key, names[i], manager, sink);
    }
    return out;
}

}  // namespace vadrelo::collect
