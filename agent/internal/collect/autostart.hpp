// The autostart section: what Windows starts on its own at logon or boot. The registry
// sources (Run keys, Winlogon), the Startup folders, services and scheduled tasks, joined
// in that order; every entry's program is checked by one file checker shared by all.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collect/autostart_files.hpp"
#include "collect/autostart_sink.hpp"
#include "collect/collect.hpp"
#include "collect/environment.hpp"
#include "model/diagnostics.hpp"
#include "winapi/registry.hpp"

namespace vadrelo::collect {

ApplyFn collectAutostart(Context& ctx);
// The same over a given environment (tests).
ApplyFn collectAutostartOn(Context& ctx, const environment& e);

// One registry key of the Run family.
struct runKey {
    winapi::Root root;
    std::string rootName;
    std::string path;
    winapi::View view;
    std::string source;
    std::string scope;
    std::string approved;  // StartupApproved subkey with the enabled flags, or empty

    std::string location() const;
};

// The keys read on this Windows: six, and the 32-bit copies of the machine's Run and RunOnce
// keys on 64-bit Windows (of its policy Run key too before Windows 7, where it is not shared).
std::vector<runKey> runKeys(const environment& e);

Entries autostartRegistry(Context& ctx, const environment& e, fileChecker& fc);
Entries autostartWinlogon(const environment& e, fileChecker& fc);
Entries autostartFolders(Context& ctx, const environment& e, fileChecker& fc);
Entries autostartServices(Context& ctx, const environment& e, fileChecker& fc);
Entries autostartTasks(Context& ctx, const environment& e, fileChecker& fc);
Entries autostartJobs(Context& ctx, const environment& e, fileChecker& fc);

// Lower-cased value name -> enabled, as Task Manager keeps it from Windows 8 on; absent
// where there is nothing to read.
using approvals = std::map<std::string, bool>;
std::optional<approvals> startupApproved(const environment& e, winapi::Root root, std::string_view approved);
// Enabled unless the flags (when there are any) say otherwise for this name.
bool enabledIn(const std::optional<approvals>& flags, std::string_view name);

// In double quotes when it holds a space, unless it already begins with one.
std::string quote(std::string_view s);

}  // namespace vadrelo::collect
