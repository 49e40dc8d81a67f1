// The "applications" section: desktop programs registered for uninstallation and, from
// Windows 8 on, the user's Store apps; updates, system components and frameworks left out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "collect/collect.hpp"
#include "collect/environment.hpp"
#include "model/diagnostics.hpp"
#include "winapi/registry.hpp"

namespace vadrelo::collect {

ApplyFn collectApplications(Context& ctx);
// The same over a given environment (tests).
ApplyFn collectApplicationsOn(Context& ctx, const environment& e);

inline constexpr size_t MaxApplications = 5000;
inline constexpr size_t MaxStorePackages = 300;

struct uninstallEntry {
    model::Application app;
    bool listed = false;
};

// One subkey of an Uninstall key.
uninstallEntry readUninstallEntry(const winapi::Key& key, std::string_view subkey, std::string_view scope);

// The current user's Store apps, merged by package name, newest version kept.
std::vector<model::Application> storeApps(Context& ctx, const environment& e);

// Dotted versions compared number by number; a missing part counts as 0.
bool versionLess(std::string_view a, std::string_view b);

}  // namespace vadrelo::collect
