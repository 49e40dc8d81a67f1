// Browser profile files: Chromium preferences, extension manifests and message catalogues,
// Firefox's add-on list. All of them come from the user's disk and may be anything.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace vadrelo::parse {

struct ChromeExtensionState {
    bool Known = false;  // the preferences hold the id
    bool Enabled = true;
    bool Component = false;  // installed by the browser as a part of itself
    bool Default = false;    // one of the apps the browser installs on its own (Docs, Gmail, ...)
};

// Extension id -> state, from "extensions.settings" of a Preferences file; empty for
// anything that is not such JSON.
std::map<std::string, ChromeExtensionState> ChromeExtensionStates(std::string_view preferences);

// 32 characters, each a to p.
bool IsChromeExtensionID(std::string_view id);

// Extensions every Chromium browser installs by itself (the PDF viewer, the web store, ...).
bool IsBuiltinChromeExtension(std::string_view id);

struct ChromeManifest {
    std::string Name;
    std::string Version;
    std::string DefaultLocale;
};

base::Result<ChromeManifest> ParseChromeManifest(std::string_view manifest);

// The trimmed "message" of the entry named key (exactly, else ignoring case) in a
// messages.json; empty when there is none.
std::string ChromeMessage(std::string_view messages, std::string_view key);

struct FirefoxAddon {
    std::string ID;
    std::string Name;
    std::string Version;
    bool Enabled = false;
};

// The user's extensions from Firefox's extensions.json: no themes, no add-ons built into
// the browser or the system.
std::vector<FirefoxAddon> FirefoxExtensions(std::string_view extensionsJSON);

}  // namespace vadrelo::parse
