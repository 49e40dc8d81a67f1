#include "collect/finish.hpp"

#include "base/ascii.hpp"
#include "collect/environment.hpp"
#include "collect/timed.hpp"
#include "model/sanitize.hpp"
#include "parse/command.hpp"
#include "winapi/files.hpp"
#include "winapi/registry.hpp"
#include "winapi/system.hpp"

namespace vadrelo::collect {
namespace {

void addWithShortForm(std::vector<std::string>& out, const std::string& path) {
    if (path.empty()) return;
    out.push_back(path);
    std::string shortForm = winapi::ShortPath(path);
    if (!shortForm.empty()) out.push_back(shortForm);
}

}  // namespace

void tpmFromDevices(model::Diagnostics& doc, bool vistaOrLater) {
    auto& bios = doc.System.BIOS;
    if (!bios || bios->TPMPresent || !vistaOrLater || doc.Devices.empty()) return;
    bool found = false;
    for (const auto& d : doc.Devices) {
        if (!base::ascii::EqualFold(d.Class, "SecurityDevices")) continue;
        std::string hay = d.Name;
        hay += ' ';
        for (size_t i = 0; i < d.HardwareIDs.size(); ++i) {
            if (i > 0) hay += ' ';
            hay += d.HardwareIDs[i];
        }
        hay = base::ascii::Upper(hay);
        bool tpm = false;
        for (std::string_view needle : {"TPM", "TRUSTED PLATFORM", "MSFT0101", "PNP0C31"}) {
            if (hay.find(needle) != std::string::npos) tpm = true;
        }
        if (!tpm) continue;
        found = true;
        if (d.Name.find("2.0") != std::string::npos) {
            bios->TPMVersion = "2.0";
        } else if (d.Name.find("1.2") != std::string::npos) {
            bios->TPMVersion = "1.2";
        }
    }
    bios->TPMPresent = found;
}

void platformPostProcess(model::Diagnostics& doc) { tpmFromDevices(doc, env().atLeast(6, 0)); }

privacy::Scrubber platformScrubber(Duration limit, const DebugFn& debug) {
    // Only the display name may have to come from another machine (a domain controller that
    // does not answer), so it alone runs in a task, with limit. The other inputs are local
    // (the computer name, the profile folders on this machine's drives, the registry), read
    // here as the environment was, while that task runs: every task is a thread, and a thread
    // that only waits costs as much memory as one that works.
    const std::string profile = env().profile;
    auto displayName = later(limit, [] { return winapi::UserDisplayName(); });

    privacy::Config cfg;
    cfg.ComputerName = winapi::ComputerName();
    if (!profile.empty()) {
        cfg.ProfileDirs.push_back(profile);
        if (std::string s = winapi::ShortPath(profile); !s.empty()) cfg.ProfileDirs.push_back(s);
    }
    const std::string dir = winapi::ReadString(winapi::HKeyLocalMachine,
                                               "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
                                               winapi::ViewNative, "ProfilesDirectory");
    if (!dir.empty()) addWithShortForm(cfg.ProfileBases, winapi::ExpandEnv(dir));
    cfg.UserNames.push_back(profile.empty() ? std::string() : parse::BaseName(profile));
    cfg.UserNames.push_back(winapi::Getenv("USERNAME"));

    auto name = displayName();
    if (!name.ok && debug) debug("scrubber: the user's display name did not arrive in time; going on without it");
    cfg.UserNames.push_back(std::move(name.value));
    return privacy::New(std::move(cfg));
}

void finish(model::Diagnostics& doc, const privacy::Scrubber& scrubber, Clock::time_point start,
            const PostProcessFn& postProcess) {
    try {
        if (postProcess) {
            postProcess(doc);
        } else {
            platformPostProcess(doc);
        }
    } catch (...) {
        doc.Errors.push_back(model::ErrorEntry{"agent", "neočekávaná chyba: " + describe(std::current_exception())});
    }
    scrubber.Apply(&doc);
    doc.DurationMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    model::Sanitize(doc);
}

}  // namespace vadrelo::collect
